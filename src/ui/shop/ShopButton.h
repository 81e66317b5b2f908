#pragma once
// A button that opens the shop through the screen manager. Its own button's click is
// bound on creation. Main thread only.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts::GUIScripts {

class GUIManager;

class ShopButton : public engine::ComponentT<ShopButton> {
  public:
    // The screen manager (handed over by the builder).
    engine::Ref<GUIManager> gui;

    // GUIManager::ShowShopGUI(); nothing without a screen manager.
    void OpenShop();

    void OnCreate() override;
};

} // namespace Zentrix::Scripts::GUIScripts
