#pragma once
// Hints that go away with the first shot: every frame, once the shooter is firing,
// its own object is hidden (until the scene is built again). Main thread only.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts {
class ShootHandler;
}

namespace Zentrix::Scripts::GUIScripts {

class TutorialElements : public engine::ComponentT<TutorialElements> {
  public:
    // The shooter whose first shot hides the hints (handed over by the builder).
    engine::Ref<ShootHandler> shooter;

    void OnFrame() override;
};

} // namespace Zentrix::Scripts::GUIScripts
