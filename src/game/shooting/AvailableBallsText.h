#pragma once
// The ball counter at the launch point: "x" and the balls left while a volley is
// fired, the ball count between volleys. It shrinks away once the last ball of a
// volley has left and grows back with the new count when the volley is over. It sits
// beside the launch point at the side it was placed, and moves to the other side when
// the launch point is so near a side wall that it would reach behind it.
// One per scene; main thread only.
#include "core/SceneInstance.h"
#include "engine/Math.h"

#include <string>

namespace engine {
class TextRenderer;
}

namespace Zentrix::Scripts {

class BallsContainer;
class GameBounds;
class ShootHandler;

class AvailableBallsText : public SceneInstance<AvailableBallsText> {
  public:
    // The label on the same object, found on creation.
    engine::Ref<engine::TextRenderer> text;
    // Handed over by the scene builder: the walls it keeps clear of, the shooter whose
    // count it shows and the container of the balls in flight.
    engine::Ref<GameBounds> bounds;
    engine::Ref<ShootHandler> shooter;
    engine::Ref<BallsContainer> balls;
    // Scale at creation.
    engine::Vector2 originalScale{1, 1};
    bool isHidden = false;
    std::string textToShow;
    // Scale units per second.
    float animationVelocity = 1;
    // Its distance from the launch point (world units, local x at creation; the sign
    // says the side it prefers).
    float sideOffset = 0;

    // The local x that keeps a label `halfWidth` wide on the preferred side of a launch
    // point at `launchX`, unless its far edge would pass the wall there (inner faces
    // `innerLeft`, `innerRight`): then on the other side.
    static float PlaceX(float launchX, float offset, float halfWidth, float innerLeft, float innerRight);
    // Half the width of the label as drawn (an estimate from its font size and text).
    float halfWidth() const;

    // Shrinks away now and grows back once no ball is in flight.
    void Hide();
    // Grows back once no ball is in flight.
    void Show();

    void OnCreate() override;
    void OnFrame() override;
    void OnLateFrame() override;

  private:
    engine::Task ShrinkTask();
    engine::Task ShowTask();
    engine::TaskHandle _shrink = 0, _show = 0;
};

} // namespace Zentrix::Scripts
