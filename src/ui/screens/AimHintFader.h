#pragma once
// A hint that steps aside while the player aims: the graphic on its object fades out
// while the aim arrow shows (so the aim line never runs over the words) and back in
// afterwards, at FADE_PER_SECOND of real time. Main thread only.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts {
class Arrow;
}

namespace Zentrix::Scripts::GUIScripts {

class AimHintFader : public engine::ComponentT<AimHintFader> {
  public:
    static constexpr float FADE_PER_SECOND = 6;
    // The aim arrow (handed over by the builder).
    engine::Ref<Arrow> arrow;

    void OnCreate() override;
    void OnLateFrame() override;

  private:
    float _alpha = 1; // the graphic's authored alpha
    float _shown = 1; // 0 aside .. 1 shown
};

} // namespace Zentrix::Scripts::GUIScripts
