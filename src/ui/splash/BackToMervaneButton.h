#pragma once
// Hands control back to the hub application when the game runs inside it. The hub
// is reached through its class "Mervane.Scripts.MervaneBackButton", looked up by name
// in the platform's class registry on every use; when the game runs on its own the
// class is absent and the button does nothing (its animation keeps playing). The back
// key does the same as a click, once per press. Main thread only.
#include "engine/platform/Platform.h"
#include "engine/scene/Component.h"

#include <optional>

namespace Zentrix::Scripts::MervixAPI {

class BackToMervaneButton : public engine::ComponentT<BackToMervaneButton> {
  public:
    static constexpr const char* HUB_CLASS = "Mervane.Scripts.MervaneBackButton";
    // The animator state that ends the button's attention animation.
    static constexpr const char* IDLE_STATE = "idle";

    // The hub's class, or nullopt when the hub is not there.
    static std::optional<engine::RegisteredClass> mervixBackButton();

    // Calls the hub's static OnClick; nothing without the hub.
    void OnClick();

    // Stops the attention animation once the hub's click count reached its limit.
    void OnCreate() override;
    void OnFrame() override;
};

} // namespace Zentrix::Scripts::MervixAPI
