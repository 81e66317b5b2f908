#pragma once
// The shooter: when the finger is lifted above the launch line between volleys it
// fires all the player's balls, one after the other, shootRatio seconds apart, along
// the pointer's aim. After timeToSpeedup seconds of flight the fast-forward button
// shows; each press speeds the balls in flight up by speedupCoef, and the rest of the
// volley (launch force, gaps, fly-back) uses that factor. One per scene; main thread
// only.
#include "core/SceneInstance.h"
#include "engine/Math.h"
#include "game/session/GameEvent.h"

#include <cstdint>

namespace engine {
class SceneObject;
namespace ui {
class Button;
}
} // namespace engine

namespace Zentrix::Scripts {

class BallsContainer;
class Character;
class GameManager;
class MainBall;
class Pointer;

class ShootHandler : public SceneInstance<ShootHandler> {
  public:
    // Automatic fast-forward at the end of firing is off.
    static constexpr bool IS_AUTO_SPEEDUP = false;
    // Remote keys and their fallbacks: percent added to 1 for the factor, and
    // milliseconds of flight before the button shows.
    static constexpr const char* KEY_FASTFORWARD_SPEED = "fastforward_speed";
    static constexpr const char* KEY_FASTFORWARD_DELAY = "fastforward_delay";
    static constexpr int DEFAULT_FASTFORWARD_SPEED = 100;
    static constexpr int DEFAULT_FASTFORWARD_DELAY = 2000;

    // Balls still to be fired in the running volley.
    std::int32_t ballsToShoot = 0;
    // The player's ball count: balls per volley. The +1 pickup raises it; read during
    // firing, so a +1 collected before the volley's last ball left adds one to it.
    std::int32_t ammos = 1;
    // The ball count a new game starts with (Reset); a saved game brings its own.
    std::int32_t startAmmos = 1;
    // Seconds between two balls of a volley, before speed-up.
    float shootRatio = 0.1f;
    // A volley is being fired (true until shootRatio after its last ball left).
    bool isShooting = false;
    // The fast-forward button (scene-configured); it is shown and hidden through its
    // object's active flag.
    engine::Ref<engine::ui::Button> _fastForvardTrigger;
    // The ball template: the "Ball" under MainBall (found before the first frame when not set).
    engine::Ref<engine::SceneObject> ballTemplate;
    // Its collaborators, handed over by the scene builder: the container balls in
    // flight sit under, the launch point, the figure and its waiting ball, the game.
    engine::Ref<BallsContainer> balls;
    engine::Ref<Pointer> pointer;
    engine::Ref<Character> character;
    engine::Ref<MainBall> mainBall;
    engine::Ref<GameManager> gameManager;
    // An inactive object that keeps the balls of finished volleys for the next shots
    // (handed over by the scene builder; without it every shot clones the template).
    engine::Ref<engine::SceneObject> ballPool;

    // Raised on every press of the fast-forward button; each ball in flight subscribes.
    GameEvent<> onSpeedUp;

    bool isSpeedUp() const { return _isSpeedUp; }
    // The fast-forward factor while fast-forward is on for the running volley, else 1.
    float speedUpMultiplier() const { return _isSpeedUp ? _fastForwardFactor : 1.0f; }
    // The factor a press of fast-forward applies (the default speedupCoef until set).
    float fastForwardFactor() const { return _fastForwardFactor; }
    // Sets it (the scene hands over the remote value, and again when that changes);
    // balls already sped up keep their speed, later presses and waits use the new one.
    void SetFastForwardFactor(float factor);
    // 1 + "fastforward_speed" / 100, read afresh from the remote values on every call.
    static float speedupCoef();
    // "fastforward_delay" / 1000 seconds, read once and kept.
    float timeToSpeedup();
    // Seconds of flight since the volley started or the button was last shown or pressed.
    float timer() const { return _timer; }
    bool isFastForwardShown() const;

    // Stops the volley, one ball again (game reset).
    void Reset();
    // The fast-forward button's press and release: speeds up the balls in flight and
    // the rest of the volley, and hides the button.
    void Speedup();

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnCloned(const engine::CloneMap& map) override;

  private:
    engine::Task ShootBalls();
    // A ball ready to fly at `at` under `container`: one from the pool, else a new copy.
    engine::SceneObject* NewBall(engine::Vector3 at, engine::SceneObject* container);
    void SetFastForwardShown(bool shown);

    bool _isSpeedUp = false;
    float _fastForwardFactor = 1.0f + DEFAULT_FASTFORWARD_SPEED * 0.01f;
    float _timer = 0;
    float _timeToSpeedup = -1;
    engine::TaskHandle _volley = 0;
};

} // namespace Zentrix::Scripts
