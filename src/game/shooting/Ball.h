#pragma once
// One ball: a dynamic body launched once by a force and left to bounce (restitution 1,
// friction 0, no gravity, no damping: it keeps its speed between contacts). Below the
// launch line it is collected: the first ball after firing stops and the launch point
// slides to it, every other one flies back to the launch point and vanishes. Safety
// nets: a deflector for a ball that only meets walls and ceiling, and the escape fix
// for a ball outside the playfield. Balls meet each other at most once, and such a
// contact turns a ball but leaves its speed as it was: elastic contacts between equal
// balls trade speed, and a ball slowed almost to rest would hold its volley open for
// minutes. Component on the ball's object (tagged "Ball");
// the collider sits on a child. Main thread only.
#include "engine/Math.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Rigidbody2D;
class Collider;
class SceneObject;
struct Collision;
} // namespace engine

namespace Zentrix::Scripts {

class BottomBound;
class Pointer;
class ShootHandler;
class StuckFixer;

class Ball : public engine::ComponentT<Ball> {
  public:
    // The skin the shop has selected: the object each ball wears a copy of (valid for
    // the frame it was asked in; every ball asks every frame, so no life token is
    // counted on), and the local scale the copy gets.
    struct Skin {
        engine::SceneObject* item = nullptr;
        engine::Vector2 originalScale{1, 1};
    };
    // Installed by the shop; while it is empty (or returns no item) balls keep the
    // picture of their template.
    static inline std::function<Skin()> selectedSkin;

    // Seconds after which a fly-back that cannot finish is ended.
    static constexpr float MOVE_TO_POINTER_TIME_LIMIT = 1.5f;
    // Frames outside the playfield after which the escape fix acts.
    static constexpr int FIX_POS_FRAMES = 100;
    // Speed (units per second) below which a ball in flight counts as at rest, and the
    // physics steps at rest after which it is sent straight down.
    static constexpr float REST_SPEED = 1e-3f;
    static constexpr int REST_STEPS = 3;

    engine::Ref<engine::Rigidbody2D> rigidBody;
    engine::Ref<engine::Collider> coll;
    // Its collaborators, handed over by the scene builder to the template and copied
    // with it: the shooter (the fast-forward factor and its presses, whether a volley
    // is being fired), the launch point it comes back to, the bottom wall that knows
    // whether the first ball is back, and the stuck-ball fix.
    engine::Ref<ShootHandler> shooter;
    engine::Ref<Pointer> pointer;
    engine::Ref<BottomBound> bottomBound;
    engine::Ref<StuckFixer> stuckFixer;
    // Magnitude of the launch force.
    float velocity = 400;
    bool speededUp = false;
    // Fly-back speed in world units per second before fast-forward.
    float pointerReturnVelocity = 8;
    // Consecutive contacts with walls or ceiling only.
    std::int32_t boundOnlyHits = 0;
    bool collidedWithSomething = false;
    // Name of the skin object the ball wears.
    std::string currentBallSpriteName;
    bool returningToPointer = false;
    engine::Vector2 pos{};
    std::int32_t fixPosCounter = 0;
    bool isFixedOnce = false;
    float moveToPointerTime = 0;

    Ball() = default;
    // Copies the configuration (launch force, fly-back speed, collaborators) and the name
    // of the skin the original wears (the copy of its tree wears it too, so a new ball
    // is not dressed again on its first frame), never the flight state.
    Ball(const Ball& other);

    // Launches the ball along the up vector turned by `shootDirection` degrees, with a
    // force of velocity × the shooter's speedUpMultiplier acting for one physics step.
    void Shoot(float shootDirection);
    // Takes the ball out of play at the frame's destruction point: a ball in flight
    // goes back to the shooter's pool for the next shot (as good as destroyed for
    // anyone holding it), any other is destroyed.
    void DestroyBall();
    // A pooled ball made ready to fly again as a new copy of `ballTemplate` would be:
    // flight state cleared, body and collider as the template's, placed at `at` under
    // `container` (where it becomes active).
    void Reuse(const engine::SceneObject& ballTemplate, engine::Vector3 at, engine::SceneObject* container);
    // Puts on the selected skin.
    void SetBallSpriteFromShop();
    // The ball is on its way back (or stopped as the first ball).
    bool isReturning() const { return returningToPointer; }

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;
    void OnRecycle() override;
    void OnCollision(const engine::Collision& collision) override;
    // Gives a ball back the speed it had before it met another ball, and sends a ball
    // that came to rest in flight straight down.
    void OnPhysicsStep() override;

  private:
    // The first meetings with other balls, which the physics answers without a contact
    // (the collider counts them), taken in once each, between physics steps.
    void TakeMeetings();
    // What meeting another ball does to this one.
    void MetBall();
    engine::Task HandleReturnToPointer();
    engine::Task moveToPointer();
    void OnSpeedUp();

    int _speedUpHandle = 0;
    // Speed at the start of the last physics step, and whether that step brought a
    // contact with another ball (which trades speed between the two).
    float _speedBeforeStep = 0;
    bool _restoreSpeed = false;
    uint32_t _meetingsTaken = 0;
    // The last speed above REST_SPEED, and the physics steps spent at rest since.
    float _lastSpeed = 0;
    int _restSteps = 0;
};

} // namespace Zentrix::Scripts
