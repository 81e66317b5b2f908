/*
 * While a pointer is held or newly pressed, OnFrame turns its screen position into a world point
 * and then into a clamped rotation, kept in lastRotation. isShotAllowed reads what that frame
 * stored, so it still answers for the last touch on the frame of its release. MoveToBall runs as a
 * task across frames and changes the position but not the aim.
 */
#include "game/shooting/Pointer.h"

#include "core/Extensions.h"
#include "engine/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "engine/ui/EventSystem.h"
#include "game/session/BottomBound.h"
#include "game/session/GameBounds.h"
#include "game/shooting/Ball.h"
#include "game/shooting/Character.h"

#include <algorithm>
#include <cmath>

namespace Zentrix::Scripts {

bool Pointer::isShotAllowed() const {
    return _mousePos.y >= transform().position().y && !_isClickUI;
}

engine::Vector2 Pointer::Direction(float degrees) {
    const float r = degrees * engine::math::DEG2RAD;
    return {-std::sin(r), std::cos(r)};
}

void Pointer::OnFrame() {
    // A press counts even when its release falls into the same frame (a quick click):
    // the aim and the over-a-control test then follow that touch, not the last held one.
    if (!engine::Input::GetPointerHeld() && !engine::Input::GetPointerDown()) return;
    _isClickUI = engine::ui::EventSystem::IsPointerOverUI();
    auto* cam = camera.Get();
    if (!cam) return;
    _mousePos = cam->ScreenToWorldPoint(engine::Input::pointerPosition());
    float angle = Extensions::LookAt2D_Angle(transform(), _mousePos) - 90.0f;
    // The subtraction can leave the range -180 to 180. A look angle of -170 becomes -260, wraps to
    // 100 and is clamped to 85; unwrapped it would clamp to -85, the opposite side.
    if (angle < -180.0f) angle += 360.0f;
    angle = std::clamp(angle, -rotationLimit, rotationLimit);
    transform().SetRotation(angle);
    lastRotation = angle;
}

engine::Task Pointer::MoveToBall(engine::Ref<Ball> ball) {
    moveToPointerTime = 0;
    while (ball) {
        const engine::Vector3 p = transform().position();
        const float ballX = ball->transform().position().x;
        if (p.x == ballX) break;
        moveToPointerTime += engine::Time::deltaTime();
        moveToPointerTimeMax = std::max(moveToPointerTimeMax, moveToPointerTime);
        const engine::Vector3 target{GameBounds::ClampX(ballX), p.y, 0};
        // When ClampX moves the target away from ballX, the equality test cannot end the slide, so
        // this limit does.
        if (moveToPointerTime > MOVE_TO_BALL_TIME_LIMIT) {
            transform().SetPosition(target);
            engine::LogWarning("Im STUCK TOO");
            co_await engine::NextFrame();
            co_await engine::NextFrame();
            break;
        }
        const engine::Vector2 to = engine::Vector2(target) - engine::Vector2(p);
        const float step = moveToPointerVelocity * engine::Time::deltaTime();
        const float d = to.Magnitude();
        // The last step lands exactly on the target, which lets the equality test above succeed,
        // and a zero distance never reaches the division.
        const engine::Vector2 next =
            d <= step ? engine::Vector2(target) : engine::Vector2(p) + to * (step / d);
        transform().SetPosition({next.x, next.y, 0});
        co_await engine::EndOfFrame();
    }
    // The ball may be gone already (a game reset); the launch point is ready either way.
    if (character) character->ShowBallSprite();
    if (bottomBound) bottomBound->firstBallReturnedToPointer = true;
    if (ball) ball->DestroyBall();
}

} // namespace Zentrix::Scripts
