#pragma once
// Tracks the held finger between volleys (start, current and last-frame points, in
// screen pixels) and switches multi-touch off for the whole application on creation,
// so only one finger is ever seen. One per scene; main thread only.
#include "engine/Math.h"
#include "engine/scene/Component.h"

namespace Zentrix::Scripts {

class DragHandler : public engine::ComponentT<DragHandler> {
  public:
    // The scene's tracker; set on creation, cleared when it goes.
    static inline DragHandler* instance = nullptr;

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
    void OnDestroy() override;
};

} // namespace Zentrix::Scripts
