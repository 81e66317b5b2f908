#pragma once
// The look of the pickup templates, drawn from procedural shapes: a ring with "+1",
// a gold coin, ring glyphs with a horizontal or vertical beam, a deflector star. It
// also gives each template what its pickup needs besides the picture: the trigger
// body, the kind component, the floating-label templates, the laser beam and the
// deflector's "Hit" clip. Scene builders call it; main thread only.
#include "engine/Math.h"
#include "game/rows/RowObject.h"

namespace engine {
class SceneObject;
}

namespace Zentrix::Scripts {

struct PickupStyle {
    // The pickup's main colour.
    engine::Color color = engine::Color::White();
    // Colour of the floating label (+1 and coin).
    engine::Color labelColor = engine::Color::White();
    // World side of a cell: the scale the generator gives every row object.
    float cellSide = 0.7142857f;
    // World distance a laser beam reaches on each side of its pickup.
    float beamReach = 6.8f;
    // Seconds the floating label lives.
    float labelSeconds = 0.6f;
};

// The built-in colours of each kind.
PickupStyle DefaultPickupStyle(RowObject::ObjectType type);

// Makes `tmpl` (a template, usually holding only a RowObject) a complete pickup of
// `type`: adds whatever of the kinematic trigger body, the kind component, its
// LaserEffect / Animator / label template is missing, and the pictures under a child
// "Pickup". A template that already has that child is left as it is, so calling it
// twice is harmless. Bricks and NONE are refused with a logged error.
void DecoratePickupTemplate(engine::SceneObject* tmpl, RowObject::ObjectType type);
void DecoratePickupTemplate(engine::SceneObject* tmpl, RowObject::ObjectType type, const PickupStyle& style);

} // namespace Zentrix::Scripts
