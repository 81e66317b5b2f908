#pragma once
// The launch point: its height is fixed by the scene, its x moves to the first ball
// that comes back after each volley and is kept in the saved game. Aiming fills in
// the rest. One per scene; main thread only.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts {

class Pointer : public engine::ComponentT<Pointer> {
  public:
    // The scene's launch point; set on creation, cleared when it goes.
    static inline Pointer* instance = nullptr;

    // Largest aim angle from straight up, in degrees, either side.
    float rotationLimit = 85;
    // World units per second of the slide to the first returned ball.
    float moveToPointerVelocity = 10;

    void OnCreate() override;
    void OnDestroy() override;
};

} // namespace Zentrix::Scripts
