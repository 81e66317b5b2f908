#pragma once
// Appear effect: the element grows from nothing past its size by maxDilatationOffset
// and settles back (a linear pop). Scale is the object's Transform local scale, which
// the UI applies about the pivot; x and y move together (z is kept at 0). Defaults
// give a quick pop of about 0.2 s.
#include "engine/Math.h"
#include "ui/effects/GUIEffect.h"

namespace Zentrix::Scripts::GUIEffects {

class Enlarge : public engine::ComponentT<Enlarge, GUIEffect> {
  public:
    // The scale on creation: where the effect settles.
    engine::Vector3 finalSize{1, 1, 1};
    // Scale units per game second (length of the x-y step).
    float enlargmentVelocity = 8;
    // How far past finalSize (on both axes) the element grows first.
    float maxDilatationOffset = 0.15f;
    // True once the overshoot was reached and the element shrinks back.
    bool reachedMaxDilatation = false;

    void OnCreate() override;
    void OnEnable() override;
    engine::Task startEffect() override;
    void EffectUpdate() override;

  protected:
    // Called when the element is back at finalSize; Enlarge finishes there.
    virtual void OnReturnedToFinalSize();
};

} // namespace Zentrix::Scripts::GUIEffects
