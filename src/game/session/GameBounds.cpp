/*
 * Measures the playfield in two separate ways. The corner and width are worked out anew on each
 * call from the walls' inner faces, and the row grid is built on them. The clamping limits are
 * taken once by CheckWP, sideways from the camera's view and vertically from the bottom wall and
 * ceiling, and then reused by Clamp and ClampX.
 */
#include "game/session/GameBounds.h"

#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace Zentrix::Scripts {
namespace {
engine::Bounds WallBounds(const engine::Ref<engine::SceneObject>& wall) {
    auto* box = wall ? wall->GetComponent<engine::BoxCollider2D>() : nullptr;
    if (!box) {
        engine::LogError("GameBounds: a wall or its box collider is missing");
        return {};
    }
    return box->bounds();
}
} // namespace

engine::Bounds GameBounds::leftBoundSize() const {
    return WallBounds(leftBound);
}
engine::Bounds GameBounds::rightBoundSize() const {
    return WallBounds(rightBound);
}
engine::Bounds GameBounds::upperBoundSize() const {
    return WallBounds(uppderBound);
}

engine::Vector2 GameBounds::topLeftCorner() const {
    if (!leftBound || !uppderBound) {
        engine::LogError("GameBounds: the left wall or the ceiling is missing");
        return {};
    }
    // Half the wall's width leads from its centre to its inner face, provided the collider is
    // centred on the object: a wall at -3 that is 0.6 wide gives -2.7.
    float x = leftBound->transform.position().x + leftBoundSize().size.x * 0.5f;
    float y = uppderBound->transform.position().y - upperBoundSize().size.y * 0.5f;
    return {x, y};
}

float GameBounds::GetWidth() const {
    if (!leftBound || !rightBound) {
        engine::LogError("GameBounds: a side wall is missing");
        return 0;
    }
    float leftInner = leftBound->transform.position().x + leftBoundSize().size.x * 0.5f;
    float rightInner = rightBound->transform.position().x - rightBoundSize().size.x * 0.5f;
    return std::fabs(leftInner - rightInner);
}

void GameBounds::CheckWP() {
    GameBounds* gb = instance;
    auto* cam = engine::Camera::main();
    if (!gb || !cam || !gb->bottomBound || !gb->uppderBound) {
        engine::LogError("GameBounds: the limits need the camera, the bottom wall and the ceiling");
        return;
    }
    worldPosXMin = cam->ScreenToWorldPoint({0, 0}).x;
    worldPosXMax = cam->ScreenToWorldPoint({static_cast<float>(engine::Screen::width()),
                                            static_cast<float>(engine::Screen::height())})
                       .x;
    auto colliderHeight = [](const engine::Ref<engine::SceneObject>& wall) {
        auto* box = wall->GetComponent<engine::BoxCollider2D>();
        return box ? box->size.y : 0.0f;
    };
    const auto& bottom = gb->bottomBound->transform;
    const auto& upper = gb->uppderBound->transform;
    // The collider's size is unscaled, unlike the bounds used above, so the wall's scale is
    // applied here. A bottom wall at -5 with size 1 and scale 0.5 gives -4.75.
    worldPosYMin = bottom.position().y + colliderHeight(gb->bottomBound) * 0.5f * bottom.localScale().y;
    worldPosYMax = upper.position().y - colliderHeight(gb->uppderBound) * 0.5f * upper.localScale().y;
    // Set only on success, so after a failed attempt the next Clamp tries again.
    isWorldPosSet = true;
}

bool GameBounds::Clamp(engine::Vector2& point) {
    isClamped = false;
    if (!isWorldPosSet) CheckWP();
    // A point is pulled back only when it lies beyond a limit by more than offset, and then onto
    // the limit itself. With an offset of 0.1 and a minimum of -2.8, -2.85 stays and -3 becomes
    // -2.8.
    if (point.x + offset < worldPosXMin || point.x - offset > worldPosXMax) {
        point.x = std::clamp(point.x, worldPosXMin, worldPosXMax);
        isClamped = true;
    }
    if (point.y + offset < worldPosYMin || point.y - offset > worldPosYMax) {
        point.y = std::clamp(point.y, worldPosYMin, worldPosYMax);
        isClamped = true;
    }
    return isClamped;
}

float GameBounds::ClampX(float x) {
    // Uses the stored limits without measuring them, so CheckWP or a Clamp must have succeeded
    // before.
    return std::clamp(x, worldPosXMin, worldPosXMax);
}

} // namespace Zentrix::Scripts
