/*
 * Each step is skipped on its own when its reference is empty, so a missing shop does not stop the
 * game starting.
 */
#include "ui/screens/PlayButton.h"

#include "game/progress/ShopHandler.h"
#include "game/session/GameManager.h"
#include "ui/GUIManager.h"
#include "ui/MainMenuGUI.h"

namespace Zentrix::Scripts::GUIScripts {

void PlayButton::OnClick() {
    if (game) game->StartGame();
    if (menu) menu->Hide();
    if (gui) gui->ToggleInGameGUI(true);
    if (shop) shop->ReApplySkin();
}

} // namespace Zentrix::Scripts::GUIScripts
