#pragma once
// Disappear effect: the element's opacity (see ElementOpacity) falls linearly from the
// opacity it had on creation to 0. The default speed is a pleasant 1/3 s fade.
#include "ui/effects/GUIEffect.h"

namespace Zentrix::Scripts::GUIEffects {

class FadeOut : public engine::ComponentT<FadeOut, GUIEffect> {
  public:
    // Opacity per game second.
    float animationVelocity = 3;
    // The element's opacity on creation: where the fade starts, and what reset restores.
    float originalAlpha = 1;

    void OnCreate() override;
    void OnStart() override;
    void reset() override;
    engine::Task startEffect() override;
    void EffectUpdate() override;
};

} // namespace Zentrix::Scripts::GUIEffects
