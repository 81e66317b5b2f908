#pragma once
// Appear effect: the element's opacity (see ElementOpacity) rises linearly from 0 to
// the opacity it had on creation. The default speed is a pleasant 1/3 s fade.
#include "ui/effects/GUIEffect.h"

namespace Zentrix::Scripts::GUIEffects {

class FadeIn : public engine::ComponentT<FadeIn, GUIEffect> {
  public:
    // Opacity per game second.
    float animationVelocity = 3;
    // The element's opacity on creation: where the fade ends.
    float originalAlpha = 1;

    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void reset() override;
    engine::Task startEffect() override;
    void EffectUpdate() override;
};

} // namespace Zentrix::Scripts::GUIEffects
