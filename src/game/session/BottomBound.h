#pragma once
// The bottom wall below the launch line. Holds the volley's first-ball flag.
// One per scene; main thread only.
#include "core/SceneInstance.h"
#include "engine/Math.h"

namespace engine {
class SpriteRenderer;
}

namespace Zentrix::Scripts {

class BottomBound : public SceneInstance<BottomBound> {
  public:
    // True once the first ball of the running volley came back and fixed the next
    // launch point; cleared whenever no ball is in flight.
    bool firstBallReturnedToPointer = false;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    // The wall collider's world bounds, taken before the first frame.
    engine::Bounds boundSize;

    void OnStart() override;
};

} // namespace Zentrix::Scripts
