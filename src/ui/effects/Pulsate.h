#pragma once
// Looping effect on Enlarge's motion: once started, the element's scale swings from
// where it is up to finalSize + maxDilatationOffset and back to finalSize, over and
// over, until it is stopped or disabled. Unlike Enlarge it does not collapse the
// element on enable or start. Defaults give a gentle beat of about 0.6 s.
#include "ui/effects/Enlarge.h"

namespace Zentrix::Scripts::GUIEffects {

class Pulsate : public engine::ComponentT<Pulsate, Enlarge> {
  public:
    // The scale on creation (kept for authoring).
    engine::Vector3 originalSize{1, 1, 1};

    Pulsate() {
        enlargmentVelocity = 0.3f;
        maxDilatationOffset = 0.06f;
    }

    void OnCreate() override;
    // Runs the base before-first-frame set-up and marks the effect finished (idle).
    void OnEnable() override;
    engine::Task startEffect() override;
    bool isLooping() const override { return true; }

  protected:
    void OnReturnedToFinalSize() override;
};

} // namespace Zentrix::Scripts::GUIEffects
