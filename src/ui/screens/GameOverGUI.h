#pragma once
// The game-over screen: the run's score, "BEST {0}", a rewarded video for 20 coins
// (once per scene: after a reward the button stays off until the scene is reloaded),
// the ball shop, restart and home. Sits on the screen's object. Main thread only.
#include "core/SceneInstance.h"

#include <string>

namespace engine::ui {
class Button;
class Text;
} // namespace engine::ui

namespace Zentrix::Scripts {
class ScoreHandler;
}

namespace Zentrix::Scripts::GUIScripts {

class GUIManager;

class GameOverGUI : public SceneInstance<GameOverGUI> {
  public:
    static constexpr int COIN_REWARD = 20;
    static constexpr const char* HIGH_SCORE_FORMAT = "BEST {0}";

    engine::Ref<engine::ui::Text> scoreText;
    engine::Ref<engine::ui::Text> highScoreText;
    engine::Ref<engine::ui::Button> GetCoinButton;
    // Handed over by the screens' builder: the score shown (and credited with the
    // coins) and the screen manager that opens the shop.
    engine::Ref<ScoreHandler> score;
    engine::Ref<GUIManager> gui;

    // A rewarded video when one is ready; its reward adds COIN_REWARD coins.
    void OnGetCoinButtonClick();
    // Hides this screen and opens the shop.
    void OnBallShopClick();
    // Hides this screen.
    void Deactivate();
    // The coin reward was taken in this scene.
    bool coinRewardTaken() const { return _coinRewardTaken; }

    // "BEST {0}" with the best score in place of {0}.
    static std::string HighScoreLine(int highScore);

    void OnEnable() override;
    void OnFrame() override;
    void OnLateFrame() override;
    void OnCloned(const engine::CloneMap& map) override;

  private:
    void UpdateTexts();
    void KeepCoinButtonOff();
    bool _coinRewardTaken = false;
};

} // namespace Zentrix::Scripts::GUIScripts
