#pragma once
// The ball deflector: every ball through it is thrown off in one of five random
// directions (up, up-right, up-left, left slightly down, right slightly down) with its
// launch force. It stays for the rest of the volley and is removed at its row's next
// move down. Main thread only.
#include "engine/Math.h"
#include "engine/scene/Component.h"

#include <array>

namespace engine {
class Animator;
class SceneObject;
} // namespace engine

namespace Zentrix::Scripts {

class ShootHandler;

class RowObject;

class BounceBonus : public engine::ComponentT<BounceBonus> {
  public:
    static constexpr const char* HIT_TRIGGER = "Hit";
    // The force directions, by the uniform draw k in [0, 4]; the force is the ball's
    // launch force magnitude times the direction, so lengths other than 1 change the speed.
    static constexpr std::array<engine::Vector2, 5> DIRECTIONS{{
        {0.0f, 1.0f},
        {1.0f / 1.5f, 1.0f / 1.5f},
        {-1.0f / 1.5f, 1.0f / 1.5f},
        {-1.0f, -0.1f},
        {1.0f, -0.1f},
    }};

    // The row object on the same object, found on creation.
    engine::Ref<RowObject> rowObject;
    // The shooter whose fast-forward factor a sped-up ball keeps (handed over by the
    // scene builder).
    engine::Ref<ShootHandler> shooter;

    void OnCreate() override;
    void OnTrigger(engine::Collider& other) override;

  private:
    engine::Animator* animatorController();
    void Redirect(engine::SceneObject& ballObject);

    engine::Ref<engine::Animator> _animatorController;
};

} // namespace Zentrix::Scripts
