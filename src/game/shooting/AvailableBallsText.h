#pragma once
// The ball counter at the launch point: "x" and the balls left while a volley is
// fired, the ball count between volleys. It shrinks away once the last ball of a
// volley has left and grows back with the new count when the volley is over.
// One per scene; main thread only.
#include "core/SceneInstance.h"
#include "engine/Math.h"

#include <string>

namespace engine {
class TextRenderer;
}

namespace Zentrix::Scripts {

class AvailableBallsText : public SceneInstance<AvailableBallsText> {
  public:
    // The label on the same object, found on creation.
    engine::Ref<engine::TextRenderer> text;
    // Scale at creation.
    engine::Vector2 originalScale{1, 1};
    bool isHidden = false;
    std::string textToShow;
    // Scale units per second.
    float animationVelocity = 1;

    // Shrinks away now and grows back once no ball is in flight.
    void Hide();
    // Grows back once no ball is in flight.
    void Show();

    void OnCreate() override;
    void OnFrame() override;

  private:
    engine::Task ShrinkTask();
    engine::Task ShowTask();
    engine::TaskHandle _shrink = 0, _show = 0;
};

} // namespace Zentrix::Scripts
