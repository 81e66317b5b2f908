/*
 * Turns a ball's touch into a throw in a randomly drawn direction. OnTrigger filters out whatever
 * is not a ball, marks the row object for removal, and lets Redirect replace the ball's motion.
 * The mark, the bounce event and the hit animation follow even when Redirect leaves a returning
 * ball alone.
 */
#include "game/rows/BounceBonus.h"

#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneObject.h"
#include "game/rows/PickupContact.h"
#include "game/rows/RowObject.h"
#include "game/session/GameRandom.h"
#include "game/session/PlayEvents.h"
#include "game/shooting/Ball.h"
#include "game/shooting/ShootHandler.h"

namespace Zentrix::Scripts {

void BounceBonus::OnCreate() {
    rowObject = GetComponent<RowObject>();
}

engine::Animator* BounceBonus::animatorController() {
    if (!_animatorController) _animatorController = GetComponent<engine::Animator>();
    return _animatorController.Get();
}

void BounceBonus::Redirect(engine::SceneObject& ballObject) {
    Ball* ball = ballObject.GetComponent<Ball>();
    engine::Rigidbody2D* body = ball ? ball->rigidBody.Get() : nullptr;
    // A ball on its way back to the launch point has no dynamic body left to throw.
    if (!ball || !body || !body->enabled() || body->bodyType != engine::BodyType::dynamicBody) return;
    const int k = GameRandom::Range(0, static_cast<int>(DIRECTIONS.size()));
    float v = ball->velocity;
    // A sped-up ball gets the shooter's factor as well, or the bounce would drop it back to normal
    // speed.
    if (ball->speededUp && shooter) v *= shooter->speedUpMultiplier();
    // The old motion is cleared first; otherwise it would add to the force and bend the chosen
    // direction.
    body->SetVelocity({0, 0});
    body->AddForce(DIRECTIONS[static_cast<size_t>(k)] * v);
}

void BounceBonus::OnTrigger(engine::Collider& other) {
    engine::SceneObject* ballObject = BallTouching(other);
    if (!ballObject) return;
    if (rowObject) rowObject->hasToBeDestroyedAtNextRowMoveDown = true;

    Redirect(*ballObject);
    PlayEvents::onBounce.Invoke();
    if (auto* animator = animatorController()) animator->SetTrigger(HIT_TRIGGER);
}

} // namespace Zentrix::Scripts
