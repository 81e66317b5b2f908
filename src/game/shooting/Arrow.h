#pragma once
// The aim arrow on the launch point: it grows out while a shot is possible (finger
// held above the launch line, away from the controls, no volley running) and shrinks
// away otherwise. Starts at scale zero. One per scene; main thread only.
#include "core/SceneInstance.h"
#include "engine/Math.h"

namespace Zentrix::Scripts {

class BallsContainer;
class Pointer;
class ShootHandler;

class Arrow : public SceneInstance<Arrow> {
  public:
    // The arrow's scale at creation: the size it grows to.
    engine::Vector2 maxScale{1, 1};
    // Handed over by the scene builder: the launch point (is a shot allowed), the
    // shooter (is a volley being fired) and the container of the balls in flight.
    engine::Ref<Pointer> pointer;
    engine::Ref<ShootHandler> shooter;
    engine::Ref<BallsContainer> balls;
    bool isShowing = false;
    // Scale units per second of the grow and shrink animations.
    float showVelocity = 2.5f;

    // Grows towards maxScale unless already showing.
    void Show();
    // Shrinks towards zero if showing.
    void Hide();

    void OnCreate() override;
    void OnFrame() override;

  private:
    engine::TaskHandle _animation = 0;
};

} // namespace Zentrix::Scripts
