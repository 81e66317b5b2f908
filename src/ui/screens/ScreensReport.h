#pragma once
// The names of the screens the player sees now, for the `state` line's `screens` key:
// "mainMenu", "inGame", "pause", "tutorial", "oneMoreChance", "gameOver", "shop", then
// any screen added by other subsystems. A screen counts while it is shown and not on
// its way out; the game-over screen, the continue offer and the shop cover the whole
// screen, so the menu and in-game screens under them do not count. Main thread only.
#include <functional>
#include <string>
#include <vector>

namespace Zentrix::Scripts {
class OneMoreChanceController;
}

namespace Zentrix::Scripts::GUIScripts {

class GUIManager;

class ScreensReport {
  public:
    static std::vector<std::string> VisibleScreens();
    // Reports the screens of `gui` and the continue offer of `chance` (either may be
    // null: nothing of it shows) from now on, in place of any earlier ones; registers
    // the `screens` and `oneMoreChance` keys on the first call.
    static void Register(GUIManager* gui, OneMoreChanceController* chance);
    // Adds a screen of another subsystem (the splash, an overlay), listed after the
    // game's screens while `isVisible` says so. Replaces one of the same name.
    static void AddScreen(const std::string& name, std::function<bool()> isVisible);
};

} // namespace Zentrix::Scripts::GUIScripts
