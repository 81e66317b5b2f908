/*
 * Runs a volley from the finger's release to the return of its balls. OnFrame decides by the
 * container's child count: when it is empty a permitted release starts ShootBalls, otherwise
 * flight time adds up until the fast-forward button shows. ShootBalls takes each ball from NewBall
 * and waits between shots for a time that Speedup shortens, even in mid-volley. The task and
 * OnFrame share isShooting, which keeps a second volley from starting while one is being fired.
 */
#include "game/shooting/ShootHandler.h"

#include "analytics/IRemoteValues.h"
#include "engine/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "game/session/GameManager.h"
#include "game/shooting/Ball.h"
#include "game/shooting/BallsContainer.h"
#include "game/shooting/Character.h"
#include "game/shooting/MainBall.h"
#include "game/shooting/Pointer.h"

#include <algorithm>

namespace Zentrix::Scripts {

void ShootHandler::OnCreate() {
    SceneInstance::OnCreate();
    if (auto* button = _fastForvardTrigger.Get()) {
        // The listener holds a reference it can test, so a button event after this object is gone
        // does nothing.
        engine::Ref<ShootHandler> self(this);
        auto speedup = [self] {
            if (self) self->Speedup();
        };
        button->onPress.AddListener(speedup);
        button->onRelease.AddListener(speedup);
    }
}

void ShootHandler::OnCloned(const engine::CloneMap& map) {
    _fastForvardTrigger = map.Map(_fastForvardTrigger);
    ballTemplate = map.Map(ballTemplate);
    ballPool = map.Map(ballPool);
    balls = map.Map(balls);
    pointer = map.Map(pointer);
    character = map.Map(character);
    mainBall = map.Map(mainBall);
    gameManager = map.Map(gameManager);
}

void ShootHandler::OnStart() {
    ballsToShoot = ammos;
    if (!ballTemplate && mainBall)
        if (auto* t = mainBall->transform().Find("Ball")) ballTemplate = t->gameObject();
}

float ShootHandler::speedupCoef() {
    // The value is a percentage on top of normal speed: 100 gives 2.0, 50 gives 1.5.
    return static_cast<float>(RemoteInt(KEY_FASTFORWARD_SPEED, DEFAULT_FASTFORWARD_SPEED)) * 0.01f + 1.0f;
}

void ShootHandler::SetFastForwardFactor(float factor) {
    // Zero and negative factors are ignored because ShootBalls divides the firing interval by this
    // value.
    if (factor > 0) _fastForwardFactor = factor;
}

float ShootHandler::timeToSpeedup() {
    // A negative value marks the delay as not read yet; 2000 milliseconds become 2 seconds.
    if (_timeToSpeedup < 0)
        _timeToSpeedup =
            static_cast<float>(RemoteInt(KEY_FASTFORWARD_DELAY, DEFAULT_FASTFORWARD_DELAY)) * 0.001f;
    return _timeToSpeedup;
}

bool ShootHandler::isFastForwardShown() const {
    auto* button = _fastForvardTrigger.Get();
    return button && button->gameObject()->activeSelf();
}

void ShootHandler::SetFastForwardShown(bool shown) {
    if (auto* button = _fastForvardTrigger.Get()) button->gameObject()->SetActive(shown);
}

void ShootHandler::Reset() {
    // A stopped task does not reach its own last lines, so isShooting is cleared here; left true,
    // it would make ShootBalls refuse every later volley.
    StopTask(_volley);
    _volley = 0;
    ammos = startAmmos;
    isShooting = false;
}

void ShootHandler::OnFrame() {
    if (!gameManager || gameManager->gameState != GameManager::GameState::game) return;
    const bool inFlight = balls && balls->childCount() > 0;
    if (!inFlight) {
        if (engine::Input::GetPointerUp() && pointer && pointer->isShotAllowed()) {
            engine::TaskHandle h = StartTask(ShootBalls());
            if (h) _volley = h;
        }
        if (isFastForwardShown()) SetFastForwardShown(false);
        // A volley whose balls all went without a first ball to slide to (all of them
        // back while firing, or the last one lost by the escape fix) leaves nobody to
        // bring the waiting ball back; it shows whenever a volley can start.
        if (!isShooting && mainBall && !mainBall->gameObject()->activeSelf() && character)
            character->ShowBallSprite();
        return;
    }
    _timer += engine::Time::deltaTime();
    if (_timer >= timeToSpeedup() && !isFastForwardShown()) {
        SetFastForwardShown(true);
        _timer = 0;
    }
}

engine::Task ShootHandler::ShootBalls() {
    co_await engine::EndOfFrame();
    _timer = 0;
    if (isShooting) co_return;
    _isSpeedUp = false;
    isShooting = true;
    ballsToShoot = ammos;
    // The aim is read once, so moving the finger during firing does not bend the volley, while the
    // launch position is read again for each ball.
    const float aim = pointer ? pointer->lastRotation : 0.0f;
    // Balls that fell due within a frame longer than the interval and are not out yet:
    // they leave in the next frames' firings, so the volley keeps its pace (balls a
    // second) on a slow frame rate or with an interval shorter than a frame.
    float owed = 0;
    for (int i = 0; i < ammos; ++i) {
        engine::SceneObject* container = balls ? balls->gameObject() : nullptr;
        if (!ballTemplate || !container || !pointer) {
            engine::LogError(
                "ShootHandler: no ball template, ball container or launch point; the volley stops");
            break;
        }
        const engine::Vector3 at = pointer->transform().position();
        engine::SceneObject* copy = NewBall(at, container);
        if (auto* body = copy->GetComponent<engine::Rigidbody2D>()) {
            body->SetSimulated(true);
            body->SetBodyType(engine::BodyType::dynamicBody);
        }
        if (auto* ball = copy->GetComponent<Ball>()) ball->Shoot(aim);
        ballsToShoot -= 1;
        // An owed ball skips the wait and leaves in the same frame as the one before. With an
        // interval of 0.1 s and a 0.25 s frame, 0.25 / 0.1 - 1 adds 1.5: one ball goes without a
        // wait, and the remaining 0.5 carries over to later frames.
        if (owed >= 1) {
            owed -= 1;
            continue;
        }
        const float interval = shootRatio / speedUpMultiplier();
        co_await engine::Wait(interval);
        owed += std::max(0.0f, engine::Time::deltaTime() / interval - 1);
    }
    // Also reached after the early stop above, so a missing reference cannot leave isShooting set.
    if (character) character->HideBallSprite();
    isShooting = false;
}

engine::SceneObject* ShootHandler::NewBall(engine::Vector3 at, engine::SceneObject* container) {
    // Takes the first pooled child that has a Ball and returns at once, so the loop does not go on
    // over a list that Reuse may change. The template must be set, as ShootBalls checks before
    // calling.
    if (auto* pool = ballPool.Get())
        for (engine::SceneObject* o : pool->children())
            if (auto* ball = o->GetComponent<Ball>()) {
                ball->Reuse(*ballTemplate, at, container);
                return o;
            }
    return gameObject()->scene()->Clone(ballTemplate.Get(), engine::Vector3{at.x, at.y, 0}, 0, container);
}

void ShootHandler::Speedup() {
    // Set before the event is raised, so a listener that asks for speedUpMultiplier already gets
    // the fast factor.
    _isSpeedUp = true;
    onSpeedUp.Invoke();
    _timer = 0;
    SetFastForwardShown(false);
}

} // namespace Zentrix::Scripts
