#pragma once
// The main menu screen: the play, shop, sound and rate buttons. Sits on the menu's
// screen object, which the saved-game restore hides. Main thread only.
#include "core/SceneInstance.h"

namespace Zentrix::Scripts::GUIScripts {

class GUIManager;

class MainMenuGUI : public SceneInstance<MainMenuGUI> {
  public:
    // The screen manager (handed over by the screens' builder).
    engine::Ref<GUIManager> gui;

    // Hides the menu and the in-game screen and opens the shop.
    void OnShopButtonClick();
    // Hides the menu (with its motion).
    void Hide();
};

} // namespace Zentrix::Scripts::GUIScripts
