#pragma once
// The game's one-shot sound effects. Silent until the clips are made; the game
// already calls it at every sound event. One per scene; main thread only.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts {

class SoundsManager : public engine::ComponentT<SoundsManager> {
  public:
    // The scene's sounds; set on creation, cleared when it goes.
    static inline SoundsManager* instance = nullptr;

    void PlayBounceAudio() {}
    void PlayBrickHitAudio() {}
    void PlayCoinAudio() {}
    void PlayGameOverAudio() {}
    void PlayLaserAudio() {}
    void PlayPlusOneAudio() {}
    void PlayNewRowAudio() {}
    void PlayButtonAudio() {}

    void OnCreate() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

} // namespace Zentrix::Scripts
