#pragma once
// The main menu screen: the play, shop, sound and rate buttons. Sits on the menu's
// screen object, which the saved-game restore hides. Main thread only.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts::GUIScripts {

class MainMenuGUI : public engine::ComponentT<MainMenuGUI> {
  public:
    // The scene's main menu; set on creation, cleared when it goes.
    static inline MainMenuGUI* instance = nullptr;

    // Hides the menu and the in-game screen and opens the shop.
    void OnShopButtonClick();
    // Hides the menu (with its motion).
    void Hide();

    void OnCreate() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

} // namespace Zentrix::Scripts::GUIScripts
