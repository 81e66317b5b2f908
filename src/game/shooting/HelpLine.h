#pragma once
// The dotted help line along the aim: it grows and shrinks with the arrow (its local
// scale follows the arrow's every frame). One per scene; main thread only.
#include "core/SceneInstance.h"
#include "engine/Math.h"

namespace engine {
class SpriteRenderer;
}

namespace Zentrix::Scripts {

class Arrow;

class HelpLine : public SceneInstance<HelpLine> {
  public:
    // The arrow whose scale it follows (handed over by the scene builder).
    engine::Ref<Arrow> arrow;
    // The first sprite among its children, found on creation.
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    // That sprite's colour at creation, and the same with alpha 0 (kept for effects).
    engine::Color helpLineBaseColor;
    engine::Color helpLineHiddenAlphaColor;

    void OnCreate() override;
    void OnFrame() override;
};

} // namespace Zentrix::Scripts
