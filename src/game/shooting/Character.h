#pragma once
// The figure at the launch point: it follows the pointer's x (keeping its own height)
// and carries the waiting ball. One per scene; main thread only.
#include "engine/Math.h"
#include "engine/scene/Component.h"

namespace Zentrix::Scripts {

class Character : public engine::ComponentT<Character> {
  public:
    // The scene's figure; set on creation, cleared when it goes.
    static inline Character* instance = nullptr;

    // Its position at creation.
    engine::Vector3 originalPosition{};

    // Hide or show the MainBall object (the ball waiting at the launch point).
    void HideBallSprite();
    void ShowBallSprite();

    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;
};

} // namespace Zentrix::Scripts
