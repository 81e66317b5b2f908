#pragma once
// The phase of the running game (menu, game, game over, shop), the start and reset
// of a game, its end when a brick reaches the bottom line, and the end-of-volley
// advertisement request. One per scene (not persistent); main thread only.
#include "core/SceneInstance.h"
#include "engine/scene/Ref.h"

#include <cstdint>
#include <functional>

namespace Zentrix::Scripts {

class BallsContainer;
class GraphicEffectsContainer;
class MainBall;
class OneMoreChanceController;
class RowsManager;
class SaveStateController;
class ScoreHandler;
class ShootHandler;

class GameManager : public SceneInstance<GameManager> {
  public:
    enum class GameState : std::int32_t { menu = 0, game = 1, gameover = 2, shop = 3 };
    // "menu", "game", "gameover" or "shop".
    static const char* GameStateName(GameState state);

    // Remote switch of the brick-hit animation.
    static constexpr const char* IS_SHOW_BRICK_HIT = "block_animation_on_hit";
    // Seconds between the end of a volley and its interstitial request.
    static constexpr float MID_GAME_AD_DELAY = 0.3f;

    GameState gameState = GameState::menu;
    // Set true on construction and false by every reset; nothing reads it.
    bool oneMoreChanceUsed = true;
    // Scene-configured; nothing reads it.
    bool useOneMoreChance = false;

    // Handed over by the scene builder: the parts a new game resets, the shooter and
    // ball container whose volley end is watched, the rows a continue clears, the
    // saved game a lost game deletes (persistent) and the continue offer (persistent).
    // A part left out is skipped.
    engine::Ref<ScoreHandler> score;
    engine::Ref<RowsManager> rows;
    engine::Ref<ShootHandler> shooter;
    engine::Ref<BallsContainer> balls;
    engine::Ref<GraphicEffectsContainer> effects;
    engine::Ref<MainBall> mainBall;
    engine::Ref<SaveStateController> save;
    engine::Ref<OneMoreChanceController> chance;

    // True from the frame a volley starts firing until its last ball is gone.
    bool IsWaitShootingEnd() const { return _isWaitShootingEnd; }
    // The remote "block_animation_on_hit" switch, read afresh on every call.
    bool IsShowBrickHit() const;

    // Resets everything and begins a new game (Play and restart buttons).
    void StartGame();
    // Ends the game once; offers one more chance when a rewarded video is ready.
    void GameOver();
    // The final end of a game: game-over screen, rate-us count, interstitial.
    void _ChanceFail();

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

  private:
    // The continue path: the two lowest rows go and play resumes.
    void _ChanceUse();
    void ResetGame();
    // Runs `action` once after `delay` seconds of game time.
    engine::Task Wait(std::function<void()> action, float delay);

    bool _isWaitShootingEnd = false;
};

} // namespace Zentrix::Scripts
