#include "ui/GUIManager.h"

#include "engine/scene/SceneObject.h"
#include "ui/TutorialGUI.h"

namespace Zentrix::Scripts::GUIScripts {

void GUIManager::OnCreate() {
    instance = this;
}

void GUIManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void GUIManager::OnCloned(const engine::CloneMap& map) {
    tutorialGUI = map.Map(tutorialGUI);
    gameOverGUI = map.Map(gameOverGUI);
    inGameGUI = map.Map(inGameGUI);
}

void GUIManager::ShowGameOverGUI() {
    _gameOverShown = true;
    if (gameOverGUI) gameOverGUI->SetActive(true);
}

void GUIManager::HideGameOverGUI() {
    _gameOverShown = false;
    if (gameOverGUI) gameOverGUI->SetActive(false);
}

void GUIManager::ToggleInGameGUI(bool show) {
    if (inGameGUI) inGameGUI->SetActive(show);
}

} // namespace Zentrix::Scripts::GUIScripts
