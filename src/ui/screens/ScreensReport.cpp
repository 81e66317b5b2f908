/*
 * Keeps two function-local statics, the current scene's references and the list of added screens,
 * and builds the report from them on demand. The callbacks given to StateReport capture nothing
 * and read Current() on each call. A later Register therefore only has to swap the references for
 * the same callbacks to describe the new scene.
 */
#include "ui/screens/ScreensReport.h"

#include "engine/runtime/StateReport.h"
#include "engine/scene/SceneObject.h"
#include "game/session/OneMoreChanceController.h"
#include "ui/GUIManager.h"
#include "ui/MainMenuGUI.h"
#include "ui/TutorialGUI.h"
#include "ui/screens/GameOverGUI.h"
#include "ui/screens/InGameGUI.h"
#include "ui/screens/OneMoreChancePanel.h"
#include "ui/screens/PauseGUI.h"
#include "ui/screens/ScreenTransition.h"

#include <utility>

namespace Zentrix::Scripts::GUIScripts {

namespace {

std::vector<std::pair<std::string, std::function<bool()>>>& Extra() {
    static std::vector<std::pair<std::string, std::function<bool()>>> extra;
    return extra;
}

// The screens the report reads (the scene built last).
struct Reported {
    engine::Ref<GUIManager> gui;
    engine::Ref<OneMoreChanceController> chance;
};
Reported& Current() {
    static Reported reported;
    return reported;
}

template <class T> bool Shown(const engine::Ref<T>& screen) {
    return screen && ScreenTransition::IsShown(screen->gameObject());
}

// Tests activeInHierarchy, so a panel that is itself active under a hidden parent does not count.
bool OneMoreChanceShown() {
    auto* chance = Current().chance.Get();
    return chance && chance->_panel && chance->_panel->activeInHierarchy();
}

} // namespace

std::vector<std::string> ScreensReport::VisibleScreens() {
    std::vector<std::string> out;
    if (auto* gui = Current().gui.Get()) {
        const bool oneMoreChance = OneMoreChanceShown();
        const bool gameOver = Shown(gui->gameOverGUI);
        const bool shop = ScreenTransition::IsShown(gui->shopGUI.Get());
        // Worked out before the list is filled, because the covering screens are listed after the
        // ones they hide. Pause and tutorial are not subject to it.
        const bool covered = oneMoreChance || gameOver || shop;
        if (!covered && Shown(gui->mainMenuGUI)) out.push_back("mainMenu");
        if (!covered && Shown(gui->inGameGUI)) out.push_back("inGame");
        if (Shown(gui->pauseGUI)) out.push_back("pause");
        if (Shown(gui->tutorialGUI)) out.push_back("tutorial");
        if (oneMoreChance) out.push_back("oneMoreChance");
        if (gameOver) out.push_back("gameOver");
        if (shop) out.push_back("shop");
    }
    // Runs without a GUIManager too. A callback must not add a new screen from here, since growing
    // the vector would invalidate this loop.
    for (auto& [name, isVisible] : Extra())
        if (isVisible && isVisible()) out.push_back(name);
    return out;
}

void ScreensReport::AddScreen(const std::string& name, std::function<bool()> isVisible) {
    auto& extra = Extra();
    for (auto& e : extra)
        if (e.first == name) {
            // Replaced in place, so the screen keeps its position in the list.
            e.second = std::move(isVisible);
            return;
        }
    extra.emplace_back(name, std::move(isVisible));
}

void ScreensReport::Register(GUIManager* gui, OneMoreChanceController* chance) {
    Current().gui = gui;
    Current().chance = chance;
    // Guards the two Add calls below, so that registering again for a rebuilt scene does not add
    // the keys twice.
    static bool registered = false;
    if (registered) return;
    registered = true;
    engine::StateReport::Add("screens",
                             [](nlohmann::ordered_json& state) { state["screens"] = VisibleScreens(); });
    engine::StateReport::Add("oneMoreChance", [](nlohmann::ordered_json& state) {
        auto* chance = Current().chance.Get();
        if (!chance) {
            state["oneMoreChance"] = nullptr;
            return;
        }
        nlohmann::ordered_json j;
        j["chancesLeft"] = chance->chancesAvailable();
        j["panelShown"] = chance->isPanelShown();
        // The countdown is null unless the panel is shown and counting, so also during the
        // fade-in. With the default timings, 3 s elapsed reports (8 - 3) / 0.75 = 6.67, truncated
        // to 6, plus 1 = 7.
        auto* panel = chance->_panel ? chance->_panel->GetComponent<OneMoreChancePanel>() : nullptr;
        j["countdown"] = panel && chance->isPanelShown() && panel->_isCounting
                             ? nlohmann::ordered_json(panel->CounterValue(panel->elapsed()))
                             : nlohmann::ordered_json();
        state["oneMoreChance"] = std::move(j);
    });
}

} // namespace Zentrix::Scripts::GUIScripts
