#include "ui/TutorialGUI.h"

#include "core/ZentrixPlayerPrefsManager.h"
#include "engine/Log.h"

namespace Zentrix::Scripts::GUIScripts {

bool TutorialGUI::tutorialShown() const {
    return Zentrix::Scripts::PlayerPrefsManager::GetInt(tutorialShownPlayerPrefsString, 0) != 0;
}

void TutorialGUI::ShowIfNeverAppeared() {
    if (!tutorialShown()) engine::LogInfo("TutorialGUI: the tutorial screen is not built yet");
}

} // namespace Zentrix::Scripts::GUIScripts
