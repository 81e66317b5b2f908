#pragma once
// The figure at the launch point: it follows the pointer's x (keeping its own height)
// and carries the waiting ball. One per scene; main thread only.
#include "core/SceneInstance.h"
#include "engine/Math.h"

namespace Zentrix::Scripts {

class MainBall;
class Pointer;

class Character : public SceneInstance<Character> {
  public:
    // Handed over by the scene builder: the launch point it follows and the waiting ball.
    engine::Ref<Pointer> pointer;
    engine::Ref<MainBall> mainBall;
    // Its position at creation.
    engine::Vector3 originalPosition{};

    // Hide or show the MainBall object (the ball waiting at the launch point).
    void HideBallSprite();
    void ShowBallSprite();

    void OnCreate() override;
    void OnFrame() override;
};

} // namespace Zentrix::Scripts
