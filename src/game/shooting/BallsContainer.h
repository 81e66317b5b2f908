#pragma once
// The object under which every ball in flight is placed: a volley is in flight
// exactly while it has children. One per scene; main thread only.
#include "core/SceneInstance.h"

namespace Zentrix::Scripts {

class BottomBound;

class BallsContainer : public SceneInstance<BallsContainer> {
  public:
    // The bottom wall, told that no first ball is back while none flies (handed over
    // by the scene builder).
    engine::Ref<BottomBound> bottomBound;
    // Balls in flight; a ball destroyed this frame counts until the destruction point.
    int childCount() const;
    // Destroys every ball in flight.
    void Reset();

    void OnFrame() override;
};

} // namespace Zentrix::Scripts
