#pragma once
// The object that shows the ball waiting at the launch point; its child "Ball" is
// the template every fired ball is copied from. One per scene; main thread only.
#include "core/SceneInstance.h"

namespace Zentrix::Scripts {

class MainBall : public SceneInstance<MainBall> {
  public:
    // Shows the waiting ball again (game reset).
    void Reset();
};

} // namespace Zentrix::Scripts
