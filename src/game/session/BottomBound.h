#pragma once
// The bottom wall below the launch line. Holds the volley's first-ball flag.
// One per scene; main thread only.
#include "engine/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class SpriteRenderer;
}

namespace Zentrix::Scripts {

class BottomBound : public engine::ComponentT<BottomBound> {
  public:
    // The scene's bottom wall; set on creation, cleared when it goes.
    static inline BottomBound* instance = nullptr;

    // True once the first ball of the running volley came back and fixed the next
    // launch point; cleared whenever no ball is in flight.
    bool firstBallReturnedToPointer = false;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    // The wall collider's world bounds, taken before the first frame.
    engine::Bounds boundSize;

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
};

} // namespace Zentrix::Scripts
