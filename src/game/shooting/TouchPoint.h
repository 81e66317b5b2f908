#pragma once
// A marker that can show where the finger went down. The game does not use it; its
// Show and Hide work for a scene that does. One per scene; main thread only.
#include "core/SceneInstance.h"
#include "engine/Math.h"

namespace engine {
class Camera;
}

namespace Zentrix::Scripts {

class TouchPoint : public SceneInstance<TouchPoint> {
  public:
    // The camera that turns the touch into a world point (handed over by the scene builder).
    engine::Ref<engine::Camera> camera;
    engine::Vector2 originalScale{1, 1};
    engine::Vector3 originalPosition{};
    // Scale units per second of the grow and shrink animations.
    float spawnVelocity = 10;
    // Declared; not used.
    float dragSensibility = 0.1f;
    bool isShowing = false;
    bool canSetNewTouchPoint = false;

    // Moves to the touch (the first time only) and grows to originalScale.
    void Show();
    // Shrinks to zero.
    void Hide();

    void OnCreate() override;

  private:
    engine::TaskHandle _animation = 0;
};

} // namespace Zentrix::Scripts
