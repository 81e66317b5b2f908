#pragma once
// Tracks the held finger between volleys (start, current and last-frame points, in
// screen pixels) and switches multi-touch off for the whole application on creation,
// so only one finger is ever seen. One per scene; main thread only.
#include "core/SceneInstance.h"
#include "engine/Math.h"

namespace Zentrix::Scripts {

class BallsContainer;
class GameManager;

class DragHandler : public SceneInstance<DragHandler> {
  public:
    // Handed over by the scene builder: the game (drags count in play only) and the
    // container of the balls in flight (no drag while a volley flies).
    engine::Ref<GameManager> gameManager;
    engine::Ref<BallsContainer> balls;
    bool isDragging = false;
    engine::Vector2 startTouchPoint{};
    engine::Vector2 currentTouchPoint{};
    engine::Vector2 lastFrameTouchPoint{};

    float DistanceBetweenStartTouchPointAndCurrentTouchPoint() const;
    // Last-frame x minus current x.
    float DistanceBetweenLastFrameAndNewFrameMousePositionOnXAxis() const;
    // The start point lies below the current one on screen (start y > current y).
    bool isDraggingDown() const;

    void OnCreate() override;
    void OnFrame() override;
};

} // namespace Zentrix::Scripts
