#pragma once
// The object that shows the ball waiting at the launch point; its child "Ball" is
// the template every fired ball is copied from. One per scene; main thread only.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts {

class MainBall : public engine::ComponentT<MainBall> {
  public:
    // The scene's waiting ball; set on creation, cleared when it goes.
    static inline MainBall* instance = nullptr;

    // Shows the waiting ball again (game reset).
    void Reset();

    void OnCreate() override;
    void OnDestroy() override;
};

} // namespace Zentrix::Scripts
