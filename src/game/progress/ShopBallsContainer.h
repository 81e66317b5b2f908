#pragma once
// Marks the parent of the shop's ball objects (one per skin). The scene keeps it out
// of view. One per scene; main thread only.
#include "core/SceneInstance.h"

namespace Zentrix::Scripts {

class ShopBallsContainer : public SceneInstance<ShopBallsContainer> {
  public:
};

} // namespace Zentrix::Scripts
