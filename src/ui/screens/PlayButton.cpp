/*
 * Runs the steps from menu to play in a fixed order on one click. Each manager is tested
 * separately, so a missing one skips only its own step.
 */
#include "ui/screens/PlayButton.h"

#include "game/progress/ShopHandler.h"
#include "game/session/GameManager.h"
#include "ui/GUIManager.h"
#include "ui/MainMenuGUI.h"

namespace Zentrix::Scripts::GUIScripts {

void PlayButton::OnClick() {
    if (GameManager::instance) GameManager::instance->StartGame();
    if (MainMenuGUI::instance) MainMenuGUI::instance->Hide();
    if (GUIManager::instance) GUIManager::instance->ToggleInGameGUI(true);
    if (ShopHandler::instance) ShopHandler::instance->ReApplySkin();
}

} // namespace Zentrix::Scripts::GUIScripts
