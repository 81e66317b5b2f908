/*
 * Keeps two score labels current and offers a rewarded video that pays coins. The labels are
 * rewritten on enable and on every frame from the score handler. A rewarded callback sets
 * _coinRewardTaken; from then on KeepCoinButtonOff holds the button off on enable and in each late
 * frame, and further clicks return early.
 */
#include "ui/screens/GameOverGUI.h"

#include "ads/IAdnetworksManager.h"
#include "core/PlayerPrefsManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/progress/ScoreHandler.h"
#include "ui/GUIManager.h"
#include "ui/screens/ScreenTransition.h"

namespace Zentrix::Scripts::GUIScripts {

std::string GameOverGUI::HighScoreLine(int highScore) {
    std::string line = HIGH_SCORE_FORMAT;
    // Relies on HIGH_SCORE_FORMAT containing {0}; without it, find would return npos and replace
    // would throw. A best of 120 gives "BEST 120".
    line.replace(line.find("{0}"), 3, std::to_string(highScore));
    return line;
}

void GameOverGUI::OnCloned(const engine::CloneMap& map) {
    scoreText = map.Map(scoreText);
    highScoreText = map.Map(highScoreText);
    GetCoinButton = map.Map(GetCoinButton);
    score = map.Map(score);
    gui = map.Map(gui);
}

void GameOverGUI::OnEnable() {
    // The screen's canvas turns its buttons on whenever it appears.
    KeepCoinButtonOff();
    UpdateTexts();
}

void GameOverGUI::OnFrame() {
    UpdateTexts();
}

void GameOverGUI::OnLateFrame() {
    KeepCoinButtonOff();
}

void GameOverGUI::UpdateTexts() {
    // Without a score handler both labels show 0.
    if (scoreText) scoreText->text = std::to_string(score ? score->score() : 0);
    if (highScoreText) highScoreText->text = HighScoreLine(score ? score->highScore() : 0);
}

void GameOverGUI::KeepCoinButtonOff() {
    if (_coinRewardTaken && GetCoinButton) GetCoinButton->interactable = false;
}

void GameOverGUI::OnGetCoinButtonClick() {
    if (_coinRewardTaken) return;
    auto* ads = IAdnetworksManager::Current();
    if (!ads || !ads->RewardedVideoLoaded("")) return;
    ads->ShowRewardedVideo(
        [self = engine::Ref<GameOverGUI>(this)](bool isRewarded) {
            // The answer may come after this screen is gone, hence the test of self. Without a
            // reward the flag stays false, so the button can be used again.
            if (!self || !isRewarded) return;
            if (self->score) self->score->AddSpecialPoints(COIN_REWARD);
            ::PlayerPrefsManager::Save(); // a reward is kept at once
            self->_coinRewardTaken = true;
            self->KeepCoinButtonOff();
        },
        "", false, "", nullptr);
}

void GameOverGUI::Deactivate() {
    ScreenTransition::Hide(gameObject());
}

void GameOverGUI::OnBallShopClick() {
    Deactivate();
    if (gui) gui->ShowShopGUI();
}

} // namespace Zentrix::Scripts::GUIScripts
