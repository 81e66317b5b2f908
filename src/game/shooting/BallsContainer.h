#pragma once
// The object under which every ball in flight is placed: a volley is in flight
// exactly while it has children. One per scene; main thread only.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts {

class BallsContainer : public engine::ComponentT<BallsContainer> {
  public:
    // The scene's container; set on creation, cleared when it goes.
    static inline BallsContainer* instance = nullptr;

    // Balls in flight; a ball destroyed this frame counts until the destruction point.
    int childCount() const;
    // Destroys every ball in flight.
    void Reset();

    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;
};

} // namespace Zentrix::Scripts
