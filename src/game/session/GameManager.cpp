/*
 * Drives the game's phase and tells the other parts when it changes. StartGame resets the parts,
 * raises the start event and enters play; GameOver leaves play and either hands the decision to
 * the continue offer or goes straight to _ChanceFail. The offer's callbacks lead to _ChanceUse,
 * which resumes the same game, or to _ChanceFail, which closes it. Independently of the phase,
 * OnFrame watches for the end of each volley to request an advertisement.
 */
#include "game/session/GameManager.h"

#include "ads/IAdnetworksManager.h"
#include "analytics/IRemoteValues.h"
#include "engine/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "game/progress/SaveStateController.h"
#include "game/progress/ScoreHandler.h"
#include "game/rows/GraphicEffectsContainer.h"
#include "game/rows/RowsManager.h"
#include "game/session/OneMoreChanceController.h"
#include "game/session/PlayEvents.h"
#include "game/shooting/BallsContainer.h"
#include "game/shooting/MainBall.h"
#include "game/shooting/ShootHandler.h"
#include "prompts/IReviewPrompt.h"

namespace Zentrix::Scripts {

const char* GameManager::GameStateName(GameState state) {
    switch (state) {
    case GameState::menu:
        return "menu";
    case GameState::game:
        return "game";
    case GameState::gameover:
        return "gameover";
    case GameState::shop:
        return "shop";
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return "menu";
}

void GameManager::OnCreate() {
    engine::Time::SetTargetFrameRate(60);
    SceneInstance::OnCreate();
}

void GameManager::OnStart() {
    if (auto* remote = IRemoteValues::Current()) remote->AddDefault(IS_SHOW_BRICK_HIT, "true");
}

bool GameManager::IsShowBrickHit() const {
    // Asked at every brick hit: the key is made once (it is longer than a string keeps
    // without the heap).
    static const std::string key = IS_SHOW_BRICK_HIT;
    return RemoteBool(key, false);
}

void GameManager::OnFrame() {
    // Volley-end detection, in every state.
    if (shooter && shooter->isShooting) {
        // Remembers that a volley was fired. The early return keeps an empty container from
        // counting as the end while the shooter is still firing.
        _isWaitShootingEnd = true;
        return;
    }
    if (_isWaitShootingEnd && balls && balls->childCount() == 0) {
        // Cleared before the task starts, so a volley makes one request and not one per frame
        // while the container stays empty.
        _isWaitShootingEnd = false;
        StartTask(Wait(
            [] {
                if (auto* ads = IAdnetworksManager::Current()) ads->ShowInterstitial("mid_game");
            },
            MID_GAME_AD_DELAY));
    }
}

engine::Task GameManager::Wait(std::function<void()> action, float delay) {
    co_await engine::Wait(delay);
    if (action) action();
}

void GameManager::ResetGame() {
    oneMoreChanceUsed = false;
    if (score) score->reset();
    // This restarts the spawn loop, which first waits a frame, so its first check comes after the
    // balls below are reset too.
    if (rows) rows->Reset();
    if (shooter) shooter->Reset();
    if (balls) balls->Reset();
    if (effects) effects->Reset();
    if (mainBall) mainBall->Reset();
}

void GameManager::StartGame() {
    ResetGame();
    PlayEvents::onGameStarted.Invoke();
    // Handlers of the start event above run before this line and still see the previous state.
    gameState = GameState::game;
    if (auto* ads = IAdnetworksManager::Current()) ads->ShowBanner("", "", false);
}

void GameManager::GameOver() {
    // Several bricks of one row can reach the bottom line together; the first call changes the
    // state and the others return here.
    if (gameState == GameState::gameover) return;
    if (save) save->DeleteSave();
    gameState = GameState::gameover;
    PlayEvents::onGameOver.Invoke();
    auto* ads = IAdnetworksManager::Current();
    if (ads && ads->RewardedVideoLoaded("")) {
        PlayEvents::onOneMoreChanceOffered.Invoke();
        // The controller outlives this scene; its callbacks must not reach a manager
        // that a reload has replaced.
        engine::Ref<GameManager> self(this);
        if (chance) {
            chance->Activate(
                [self] {
                    if (self) self->_ChanceUse();
                },
                [self] {
                    if (self) self->_ChanceFail();
                });
            return;
        }
    }
    _ChanceFail();
}

void GameManager::_ChanceFail() {
    if (save) save->DeleteSave();
    PlayEvents::onGameLost.Invoke();
    if (auto* rate = IReviewPrompt::Current()) rate->ShowReviewCheck(true, 0);
    if (auto* ads = IAdnetworksManager::Current()) ads->ShowInterstitial("");
}

void GameManager::_ChanceUse() {
    // ResetGame is not called on this path, so the score carries over.
    if (rows) rows->DestroyFirstRow();
    gameState = GameState::game;
    if (auto* ads = IAdnetworksManager::Current()) ads->ShowBanner("", "", false);
}

} // namespace Zentrix::Scripts
