#pragma once
// The shooter: the player's ball count and the volley in progress. This is the part
// the game's turn structure reads; aiming and firing fill it in. One per scene;
// main thread only.
#include "engine/scene/Component.h"

#include <cstdint>

namespace Zentrix::Scripts {

class ShootHandler : public engine::ComponentT<ShootHandler> {
  public:
    // The scene's shooter; set on creation, cleared when it goes.
    static inline ShootHandler* instance = nullptr;

    // Balls still to be fired in the running volley.
    std::int32_t ballsToShoot = 0;
    // The player's ball count: balls per volley.
    std::int32_t ammos = 1;
    // Seconds between two balls of a volley, before speed-up.
    float shootRatio = 0.1f;
    // A volley is being fired.
    bool isShooting = false;

    // Fast-forward factor for ball force and return speed; 1 while fast-forward is off.
    float speedUpMultiplier() const { return 1.0f; }
    // Stops the volley, one ball again (game reset).
    void Reset();

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
};

} // namespace Zentrix::Scripts
