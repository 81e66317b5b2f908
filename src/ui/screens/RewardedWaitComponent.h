#pragma once
// A "video is loading" hint: every 0.5 s of real time `_obj` is shown exactly when no
// rewarded video is ready. Main thread only.
#include "engine/scene/Component.h"

namespace engine {
class SceneObject;
}

namespace Zentrix::Scripts::GUIScripts {

class RewardedWaitComponent : public engine::ComponentT<RewardedWaitComponent> {
  public:
    static constexpr float CHECK_SECONDS = 0.5f;
    engine::Ref<engine::SceneObject> _obj;
    float timer = 0;

    void OnFrame() override;
    void OnCloned(const engine::CloneMap& map) override;
};

} // namespace Zentrix::Scripts::GUIScripts
