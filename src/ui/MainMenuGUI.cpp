/*
 * Hides the main menu and, for the shop button, swaps the in-game screen for the shop through
 * GUIManager.
 */
#include "ui/MainMenuGUI.h"

#include "ui/GUIManager.h"
#include "ui/screens/ScreenTransition.h"

namespace Zentrix::Scripts::GUIScripts {

void MainMenuGUI::Hide() {
    ScreenTransition::Hide(gameObject());
}

void MainMenuGUI::OnShopButtonClick() {
    Hide();
    if (gui) {
        gui->ToggleInGameGUI(false);
        gui->ShowShopGUI();
    }
}

} // namespace Zentrix::Scripts::GUIScripts
