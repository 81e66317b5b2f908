#pragma once
// Appear effect: the element flies in from just beyond one edge of the canvas at
// animationVelocity, passes its place by maxReachOffset and settles back at the slower
// afterMaxPointReachedAnimationVelocity (two linear legs, a soft overshoot). The
// off-screen start is placed in the parent's frame (local position), the motion is in
// anchored position. Defaults: a fast entry and a short, slow settle.
#include "engine/Math.h"
#include "engine/scene/Ref.h"
#include "ui/effects/EffectSupport.h"
#include "ui/effects/GUIEffect.h"
#include "ui/effects/Side.h"

namespace Zentrix::Scripts::GUIEffects {

class SpawnFromSide : public engine::ComponentT<SpawnFromSide, GUIEffect> {
  public:
    Side side = Side::left;
    // Canvas units per game second, on the way in and on the way back.
    float animationVelocity = 4000;
    float afterMaxPointReachedAnimationVelocity = 600;
    // The element's place: its anchored position before the first frame.
    engine::Vector2 targetPoint{};
    // The overshoot point of the current run.
    engine::Vector2 maxTargetPoint{};
    float maxReachOffset = 40;
    bool maxPointReached = false;
    // The canvas the element enters; empty means the root canvas it is drawn on.
    engine::Ref<engine::ui::RectTransform> canvasParentRect;
    engine::Vector2 parentCanvasSize{};

    void OnStart() override;
    // Measures the canvas and places the element off screen, not executing.
    void reset() override;
    engine::Task startEffect() override;
    void EffectUpdate() override;
    void OnCloned(const engine::CloneMap& map) override;

  private:
    void Prepare();
    void PlaceOffScreen();
    NotCopied<bool> _prepared;
};

} // namespace Zentrix::Scripts::GUIEffects
