/*
 * Feeds the pointer position into three points on each frame of play without balls in flight: a
 * press sets them all, a drag moves them on and a release clears them. The distance and direction
 * queries only read these points.
 */
#include "game/shooting/DragHandler.h"

#include "engine/input/Input.h"
#include "game/session/GameManager.h"
#include "game/shooting/BallsContainer.h"

namespace Zentrix::Scripts {

void DragHandler::OnCreate() {
    SceneInstance::OnCreate();
    engine::Input::SetMultiTouchEnabled(false);
}

float DragHandler::DistanceBetweenStartTouchPointAndCurrentTouchPoint() const {
    return engine::Vector2::Distance(startTouchPoint, currentTouchPoint);
}

float DragHandler::DistanceBetweenLastFrameAndNewFrameMousePositionOnXAxis() const {
    return lastFrameTouchPoint.x - currentTouchPoint.x;
}

bool DragHandler::isDraggingDown() const {
    return startTouchPoint.y > currentTouchPoint.y;
}

void DragHandler::OnFrame() {
    if (!gameManager || gameManager->gameState != GameManager::GameState::game) return;
    if (balls && balls->childCount() > 0) {
        // Only the flag drops here, so a finger held through a volley drags again only after a new
        // press.
        isDragging = false;
        return;
    }
    const engine::Vector2 p = engine::Input::pointerPosition();
    if (engine::Input::GetPointerDown()) {
        isDragging = true;
        startTouchPoint = currentTouchPoint = lastFrameTouchPoint = p;
    }
    if (engine::Input::GetPointerUp()) {
        isDragging = false;
        startTouchPoint = {};
    }
    if (isDragging) {
        // The old point is saved before the new one is read: moving from x 100 to 130 gives 100 -
        // 130 = -30, where the reverse order would give 0.
        lastFrameTouchPoint = currentTouchPoint;
        currentTouchPoint = p;
    } else {
        currentTouchPoint = lastFrameTouchPoint = {};
    }
}

} // namespace Zentrix::Scripts
