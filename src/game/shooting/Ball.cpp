/*
 * Leaves flight to the physics body and corrects it from three hooks: OnCollision notes what was
 * touched, OnPhysicsStep repairs the speed and OnFrame handles a ball outside the playfield. The
 * task HandleReturnToPointer waits for the ball to sink below the launch point, then either stops
 * it there or starts moveToPointer, which ends in DestroyBall. The flag returningToPointer divides
 * the two phases: once it is set, the speed repair leaves the ball alone and the waiting task
 * ends.
 */
#include "game/shooting/Ball.h"

#include "engine/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "game/session/BottomBound.h"
#include "game/session/GameBounds.h"
#include "game/session/Tag.h"
#include "game/session/TagManager.h"
#include "game/shooting/BallSprite.h"
#include "game/shooting/BallsContainer.h"
#include "game/shooting/Pointer.h"
#include "game/shooting/ShootHandler.h"
#include "game/shooting/StuckFixer.h"

#include <algorithm>

namespace Zentrix::Scripts {

// The subscription handle stays zero in the copy, which subscribes for itself in OnStart and so
// cannot remove the original's handler.
Ball::Ball(const Ball& other)
    : ComponentT<Ball>(other), shooter(other.shooter), pointer(other.pointer), bottomBound(other.bottomBound),
      stuckFixer(other.stuckFixer), velocity(other.velocity),
      pointerReturnVelocity(other.pointerReturnVelocity), currentBallSpriteName(other.currentBallSpriteName) {
}

void Ball::OnCreate() {
    rigidBody = GetComponent<engine::Rigidbody2D>();
    coll = GetComponentInChildren<engine::Collider>(true);
}

void Ball::OnStart() {
    engine::SceneObject* parent = gameObject()->parent();
    // A ball under an object named MainBall gets no return task, so it is not collected while it
    // waits.
    if (!parent || parent->name() != "MainBall") StartTask(HandleReturnToPointer());
    if (auto* s = shooter.Get()) {
        // The handler keeps a Ref and tests it on each call, where a bare this pointer could
        // outlive the ball.
        engine::Ref<Ball> self(this);
        _speedUpHandle = s->onSpeedUp.Add([self] {
            if (self) self->OnSpeedUp();
        });
    }
}

void Ball::OnDestroy() {
    if (_speedUpHandle && shooter) shooter->onSpeedUp.Remove(_speedUpHandle);
    // Zeroing the handle makes a second call harmless, as when a recycled ball is destroyed later.
    _speedUpHandle = 0;
}

void Ball::OnRecycle() {
    OnDestroy();
}

void Ball::Reuse(const engine::SceneObject& ballTemplate, engine::Vector3 at,
                 engine::SceneObject* container) {
    speededUp = false;
    boundOnlyHits = 0;
    collidedWithSomething = false;
    returningToPointer = false;
    pos = {};
    fixPosCounter = 0;
    isFixedOnce = false;
    moveToPointerTime = 0;
    _speedBeforeStep = 0;
    _restoreSpeed = false;
    _meetingsTaken = 0;
    _lastSpeed = 0;
    _restSteps = 0;
    // The references into its own tree were made with the old life tokens.
    rigidBody = GetComponent<engine::Rigidbody2D>();
    coll = GetComponentInChildren<engine::Collider>(true);
    if (auto* body = rigidBody.Get()) {
        if (auto* config = ballTemplate.GetComponent<engine::Rigidbody2D>())
            body->ResetConfiguration(*config);
        body->SetEnabled(true);
    }
    if (auto* c = coll.Get()) c->SetEnabled(true);
    transform().SetPosition({at.x, at.y, 0});
    transform().SetRotation(0);
    // Parenting comes last because the ball becomes active under the container: its state, body
    // and place must be ready by then.
    if (container) transform().SetParent(&container->transform, true);
}

void Ball::Shoot(float shootDirection) {
    if (!rigidBody) return;
    const float k = shooter ? shooter->speedUpMultiplier() : 1.0f;
    rigidBody->AddForce(Pointer::Direction(shootDirection) * (velocity * k));
}

void Ball::OnSpeedUp() {
    auto* body = rigidBody.Get();
    // A ball flying back has its body disabled and reads the factor anew each frame in
    // moveToPointer, so there is no velocity to scale.
    if (!body || !body->enabled() || !shooter) return;
    speededUp = true;
    const float k = shooter->speedUpMultiplier();
    body->SetVelocity(body->velocity() * k);
    // A ball that met another in the last step gets its speed from before that step
    // back at the next one: that speed is the fast one from now on too.
    _speedBeforeStep *= k;
    _lastSpeed *= k;
}

void Ball::TakeMeetings() {
    const engine::Collider* c = coll.Get();
    // Several new meetings since the last call count as one, which is enough because MetBall only
    // sets flags and clears a count.
    if (!c || c->meetings() == _meetingsTaken) return;
    _meetingsTaken = c->meetings();
    MetBall();
}

void Ball::MetBall() {
    collidedWithSomething = true;
    _restoreSpeed = true;
    boundOnlyHits = 0;
}

void Ball::OnCollision(const engine::Collision& collision) {
    // Set before the null check, so a contact whose other collider is gone still lets the ball be
    // collected.
    collidedWithSomething = true;
    if (!collision.otherCollider) return;
    const uint32_t tag = collision.otherCollider->tag;
    if (tag == Tag::BALL_ID) {
        // Two balls bounce off each other at most once (the solver answers that itself;
        // this is the same on Box2D). The pair that touched: the two colliders.
        engine::Physics2D::IgnoreCollision(collision.collider, collision.otherCollider);
        MetBall();
        return;
    }
    if (tag == Tag::GAME_BOUNDS_ID) {
        // The count is not cleared when the limit is reached, so each further wall contact asks
        // for a bouncer again, at the ball's height at that moment, until a contact with something
        // else resets it.
        boundOnlyHits += 1;
        if (auto* fixer = stuckFixer.Get(); fixer && boundOnlyHits >= fixer->maxOnlyBoundHits)
            fixer->CreateBouncerAtCenterScreen(transform().position().y);
        return;
    }
    boundOnlyHits = 0;
}

void Ball::OnPhysicsStep() {
    // Comes first so that a meeting counted since the last step sets _restoreSpeed before it is
    // read below.
    TakeMeetings();
    auto* body = rigidBody.Get();
    if (!body || !body->enabled() || body->bodyType != engine::BodyType::dynamicBody || returningToPointer)
        return;
    engine::Vector2 v = body->velocity();
    if (_restoreSpeed) {
        _restoreSpeed = false;
        const float s = v.Magnitude();
        // Only the length changes, the new direction stays: a ball at 8 that left the contact with
        // (0, 2) is scaled by 8 / 2 to (0, 8). A velocity near zero has no usable direction and is
        // left to the rest check.
        if (s > 1e-4f && _speedBeforeStep > 0) {
            v = v * (_speedBeforeStep / s);
            body->SetVelocity(v);
        }
    }
    // Stored after the repair; otherwise the traded speed would become the one to restore at the
    // next meeting.
    _speedBeforeStep = v.Magnitude();

    // A ball at rest in flight (Box2D may even put it to sleep) would hold the volley
    // open for ever: after a few steps at rest it heads straight down at its last speed.
    if (_speedBeforeStep > REST_SPEED) {
        _restSteps = 0;
        _lastSpeed = _speedBeforeStep;
        return;
    }
    // With REST_STEPS at 3, the first two steps at rest return here and the third acts.
    if (++_restSteps < REST_STEPS) return;
    _restSteps = 0;
    float speed = _lastSpeed;
    // A ball that has not moved yet has no last speed, so its launch speed is computed as force
    // times step over mass: 400 with a step of 0.02 and mass 1 gives 8. The lower limit on the
    // mass prevents a division by zero.
    if (!(speed > REST_SPEED))
        speed = velocity * engine::Time::fixedDeltaTime() / std::max(body->mass, 1e-4f);
    body->SetVelocity({0, -speed});
    _speedBeforeStep = speed;
}

void Ball::OnFrame() {
    if (selectedSkin) {
        Skin skin = selectedSkin();
        if (skin.item && skin.item->name() != currentBallSpriteName) SetBallSpriteFromShop();
    }

    pos = engine::Vector2(transform().position());
    if (!GameBounds::Clamp(pos)) return;
    transform().SetPosition({pos.x, pos.y, 0});
    // Frames that needed clamping add up over the flight, in a row or not. The 101st moves the
    // ball to the centre and sends it slowly down; after another 101 the ball is taken out of
    // play.
    fixPosCounter += 1;
    if (fixPosCounter <= FIX_POS_FRAMES) return;
    if (isFixedOnce) {
        DestroyBall();
        return;
    }
    engine::LogWarning("100FIX POS");
    if (auto* body = rigidBody.Get()) {
        body->MovePosition({0, 0});
        body->SetVelocity({0, -1});
    } else {
        transform().SetPosition({0, 0, 0});
    }
    fixPosCounter = 0;
    isFixedOnce = true;
}

void Ball::SetBallSpriteFromShop() {
    if (!selectedSkin) return;
    Skin skin = selectedSkin();
    if (!skin.item) return;
    engine::Scene* scene = gameObject()->scene();
    engine::Vector3 at = transform().position();
    // The new picture takes the old one's place, or the ball's own position if there is none. A
    // picture already queued for destruction can still be listed and is passed over.
    for (auto* child : gameObject()->children())
        if (child->GetComponent<BallSprite>() && !child->isDestroyQueued()) {
            at = child->transform.position();
            scene->Destroy(child);
            break;
        }
    engine::SceneObject* copy = scene->Clone(skin.item, at, 0, gameObject());
    copy->transform.SetLocalScale({skin.originalScale.x, skin.originalScale.y, 0});
    copy->SetName(skin.item->name());
    currentBallSpriteName = skin.item->name();
}

void Ball::DestroyBall() {
    engine::SceneObject* pool = shooter ? shooter->ballPool.Get() : nullptr;
    // Being in flight is judged by the parent alone: only a direct child of the container can go
    // to the pool, and without a pool it is destroyed too.
    const bool inFlight = shooter && shooter->balls && gameObject()->parent() == shooter->balls->gameObject();
    if (pool && inFlight)
        gameObject()->scene()->Recycle(gameObject(), pool);
    else
        gameObject()->scene()->Destroy(gameObject());
}

engine::Task Ball::HandleReturnToPointer() {
    while (!returningToPointer) {
        co_await engine::EndOfFrame();
        if (returningToPointer) break;
        Pointer* launch = pointer.Get();
        if (!launch) continue;
        if (transform().position().y >= launch->transform().position().y) continue;
        // A meeting since the last physics step must count now, or the ball could look as if it
        // had touched nothing.
        TakeMeetings();
        const bool firstBack = bottomBound && bottomBound->firstBallReturnedToPointer;
        const bool firing = shooter && shooter->isShooting;
        if (firstBack || firing) {
            // A ball that has touched nothing is left to fly on and is tested again at the end of
            // the next frame.
            if (collidedWithSomething) {
                returningToPointer = true;
                StartTask(moveToPointer());
            }
            continue;
        }
        // The first ball after firing: it stops where it crossed the line and the
        // launch point slides to it. It is collected even if it touched nothing on its
        // way: a stopped ball left in the container would hold the volley open for ever.
        if (auto* body = rigidBody.Get()) {
            body->SetVelocity({0, 0});
            body->SetBodyType(engine::BodyType::kinematicBody);
        }
        // Without this flag and the kinematic body, the rest check in OnPhysicsStep would send the
        // stopped ball downwards.
        returningToPointer = true;
        launch->StartTask(launch->MoveToBall(engine::Ref<Ball>(this)));
        if (bottomBound) bottomBound->firstBallReturnedToPointer = true;
    }
}

engine::Task Ball::moveToPointer() {
    // From now on only this task moves the ball.
    if (auto* c = coll.Get()) c->SetEnabled(false);
    if (auto* body = rigidBody.Get()) body->SetEnabled(false);
    moveToPointerTime = 0;
    for (;;) {
        Pointer* launch = pointer.Get();
        if (!launch) break;
        // Read anew on each pass, since the launch point may still be sliding to the first ball.
        const engine::Vector3 target = launch->transform().position();
        const engine::Vector3 p = transform().position();
        if (engine::Vector3::Distance(p, target) <= 1e-5f) break;
        moveToPointerTime += engine::Time::deltaTime();
        if (moveToPointerTime > MOVE_TO_POINTER_TIME_LIMIT) {
            engine::LogWarning("I'M STUCK");
            // Past the time limit the ball is put on the target and stays there for two frames
            // before it goes.
            transform().SetPosition(target);
            co_await engine::NextFrame();
            co_await engine::NextFrame();
            DestroyBall();
            co_return;
        }
        const float k = shooter ? shooter->speedUpMultiplier() : 1.0f;
        const float step = pointerReturnVelocity * engine::Time::deltaTime() * k;
        const engine::Vector2 to = engine::Vector2(target) - engine::Vector2(p);
        const float d = to.Magnitude();
        // At speed 8, a frame of 0.02 s and factor 1 the step is 0.16: from 1 away the ball moves
        // 0.16 closer, from 0.1 away it lands exactly on the target instead of overshooting. This
        // case also covers a distance of zero.
        const engine::Vector2 next =
            d <= step ? engine::Vector2(target) : engine::Vector2(p) + to * (step / d);
        transform().SetPosition({next.x, next.y, 0});
        co_await engine::EndOfFrame();
    }
    // Reached on arrival, and also when the launch point no longer exists.
    DestroyBall();
    co_await engine::NextFrame();
}

} // namespace Zentrix::Scripts
