#pragma once
// Disappear effect: the element slides in a straight line, at constant speed, from its
// place to just beyond one edge of the canvas. The target's other coordinate stays at
// its previous target value (0 at first), so an element off the centre line drifts
// toward it while it leaves. Positions are anchored positions (canvas units).
#include "engine/Math.h"
#include "engine/scene/Ref.h"
#include "ui/effects/EffectSupport.h"
#include "ui/effects/GUIEffect.h"
#include "ui/effects/Side.h"

namespace Zentrix::Scripts::GUIEffects {

class MoveOffScreen : public engine::ComponentT<MoveOffScreen, GUIEffect> {
  public:
    Side side = Side::top;
    // Canvas units per game second.
    float animationVelocity = 4000;
    engine::Vector2 targetPoint{};
    // The canvas the element leaves; empty means the root canvas it is drawn on.
    engine::Ref<engine::ui::RectTransform> canvasParentRect;
    engine::Vector2 parentCanvasSize{};
    // The anchored position before the first frame: where the element returns on reset.
    engine::Vector2 originalPosition{};

    void OnStart() override;
    // Measures the canvas, puts the element back at originalPosition, not executing.
    void reset() override;
    engine::Task startEffect() override;
    void EffectUpdate() override;
    void OnCloned(const engine::CloneMap& map) override;

  private:
    void Prepare();
    void ComputeTarget();
    NotCopied<bool> _prepared;
};

} // namespace Zentrix::Scripts::GUIEffects
