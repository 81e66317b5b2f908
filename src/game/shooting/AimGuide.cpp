/*
 * Redraws the aim path every late frame from the launch point's current rotation. OnLateFrame
 * decides whether the guide shows and how strongly, Trace computes the contact and rebound, and
 * Segment stretches the two box sprites along the result. The colours stored in OnStart are the
 * full-strength values that fading scales, and _shown holds the path only while something is
 * drawn.
 */
#include "game/shooting/AimGuide.h"

#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneObject.h"
#include "game/shooting/Arrow.h"
#include "game/shooting/HelpLine.h"
#include "game/shooting/Pointer.h"

#include <algorithm>
#include <cmath>

namespace Zentrix::Scripts {

std::optional<AimGuide::Path> AimGuide::Trace(engine::Vector2 origin, engine::Vector2 direction, float radius,
                                              float reach, float reboundLength, const engine::Collider* as) {
    auto hit = engine::Physics2D::CircleCast(origin, radius, direction, reach, as);
    if (!hit) return std::nullopt;
    Path p;
    p.origin = origin;
    p.direction = direction;
    p.contact = hit->centroid;
    p.normal = hit->normal;
    p.collider = hit->collider;
    // Mirrors the direction at the surface: (0.6, 0.8) against a ceiling with normal (0, -1) has a
    // dot product of -0.8, which gives (0.6, -0.8). The length is kept, so a unit direction stays
    // unit.
    const engine::Vector2 out = direction - hit->normal * (2 * engine::Vector2::Dot(direction, hit->normal));
    float along = reboundLength;
    // A second obstacle shortens the rebound: with 1.1 asked for and a touch after 0.4, the
    // segment ends at 0.4.
    if (auto next = engine::Physics2D::CircleCast(p.contact, radius, out, reboundLength, as))
        along = std::min(along, next->distance);
    p.reboundEnd = p.contact + out * along;
    return p;
}

void AimGuide::OnStart() {
    // Alpha is overwritten on the sprites while drawing, so fading must start from these copies or
    // it would compound from frame to frame.
    if (auto* s = line.Get()) _lineColor = s->color;
    if (auto* s = ghost.Get()) _ghostColor = s->color;
    if (auto* s = rebound.Get()) _reboundColor = s->color;
    Hide();
}

void AimGuide::Hide() {
    _shown.reset();
    for (auto* s : {line.Get(), ghost.Get(), rebound.Get()})
        if (s && s->enabled()) s->SetEnabled(false);
}

void AimGuide::Segment(engine::SpriteRenderer* sprite, engine::Vector2 a, engine::Vector2 b, float alpha) {
    if (!sprite) return;
    const engine::Vector2 d = b - a;
    const float length = d.Magnitude();
    // Too short a segment has no usable angle and is hidden; written as a negation, the test also
    // catches NaN.
    if (!(length > 1e-4f)) {
        sprite->SetEnabled(false);
        return;
    }
    engine::SceneObject* o = sprite->gameObject();
    const engine::Vector2 mid = (a + b) * 0.5f;
    o->transform.SetPosition({mid.x, mid.y, 0});
    o->transform.SetRotation(std::atan2(d.y, d.x) * engine::math::RAD2DEG);
    sprite->size = {length, thickness};
    sprite->color.a = alpha;
    sprite->SetEnabled(true);
}

void AimGuide::OnLateFrame() {
    // The help line's scale follows the arrow's as it grows and shrinks: the guide
    // shows on the same frames, as strong as the line has grown.
    auto* help = helpLine.Get();
    auto* launch = pointer.Get();
    if (!help || !launch || !help->gameObject()->activeInHierarchy()) return Hide();
    const engine::Vector3 scale = help->transform().localScale();
    if (scale.x == 0 || scale.y == 0) return Hide();
    float grown = 1;
    // A zero full size would divide by zero, so the guide then stays at full strength. Otherwise a
    // scale of 0.5 against a full 2 gives 0.25 of the stored alpha.
    if (arrow && arrow->maxScale.y != 0)
        grown = std::clamp(std::fabs(scale.y / arrow->maxScale.y), 0.0f, 1.0f);

    const engine::Vector2 origin(launch->transform().position());
    const engine::Vector2 direction = Pointer::Direction(launch->lastRotation);
    _shown = Trace(origin, direction, ballRadius, reach, reboundLength, ballCollider.Get());
    // Trace has already left _shown empty here, so hiding the sprites is enough.
    if (!_shown) {
        for (auto* s : {line.Get(), ghost.Get(), rebound.Get()})
            if (s && s->enabled()) s->SetEnabled(false);
        return;
    }
    // The line starts past the launcher ring and ends at the ghost ball's edge.
    const float start = std::min(ballRadius * 2, (_shown->contact - origin).Magnitude());
    // With a radius of 0.11 and a contact 3 units away, the line runs from 0.22 to 2.89 along the
    // aim.
    Segment(line.Get(), origin + direction * start, _shown->contact - direction * ballRadius,
            _lineColor.a * grown);
    if (auto* g = ghost.Get()) {
        g->gameObject()->transform.SetPosition({_shown->contact.x, _shown->contact.y, 0});
        g->color.a = _ghostColor.a * grown;
        g->SetEnabled(true);
    }
    const engine::Vector2 out = _shown->reboundEnd - _shown->contact;
    const float outLength = out.Magnitude();
    // The rebound is drawn from the ghost ball's edge, so one that ends inside the ball has
    // nothing to show. This test also keeps a zero length out of the division.
    if (outLength > ballRadius)
        Segment(rebound.Get(), _shown->contact + out * (ballRadius / outLength), _shown->reboundEnd,
                _reboundColor.a * grown);
    else if (auto* r = rebound.Get())
        r->SetEnabled(false);
}

// Points the clone's references at their mapped counterparts, so that a copied guide works with
// the copied sprites and launcher.
void AimGuide::OnCloned(const engine::CloneMap& map) {
    line = map.Map(line);
    ghost = map.Map(ghost);
    rebound = map.Map(rebound);
    ballCollider = map.Map(ballCollider);
    helpLine = map.Map(helpLine);
    pointer = map.Map(pointer);
    arrow = map.Map(arrow);
}

} // namespace Zentrix::Scripts
