#pragma once
// The game-over screen's "new best" moment. The score handler's first-time-beaten
// event (OnScoredHighscore, once per game that beats the stored best) marks the game;
// when the game-over screen next shows, the badge appears with it and pulses; a game
// that beat nothing shows no badge. Sits on the game-over screen's root. Main thread only.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <cstdint>

namespace engine {
class SceneObject;
}

namespace Zentrix::Scripts::GUIScripts {

class NewBestBadge : public engine::ComponentT<NewBestBadge> {
  public:
    static constexpr float PULSE_PER_SECOND = 1.4f;
    static constexpr float PULSE_SCALE = 0.08f;

    // Scene-configured: the badge picture (hidden until a game beats the best).
    engine::Ref<engine::SceneObject> badge;

    // Bound to OnScoredHighscore: this game beat the stored best with `score`.
    void OnBestBeaten(std::int32_t score);
    // Whether the badge will show with the next game-over screen, or shows now.
    bool pending() const { return _pending; }
    bool shown() const;

    void OnEnable() override;
    void OnFrame() override;
    void OnCloned(const engine::CloneMap& map) override;

  private:
    bool _pending = false;
    float _time = 0;
};

} // namespace Zentrix::Scripts::GUIScripts
