/*
 * Opens and closes the tutorial, pairing each opening step with its reverse: banner hidden and
 * shown, time stopped and resumed, screen shown and hidden. ShowIfNeverAppeared opens it just
 * while the stored flag is 0.
 */
#include "ui/TutorialGUI.h"

#include "ads/IAdnetworksManager.h"
#include "core/ZentrixPlayerPrefsManager.h"
#include "engine/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "ui/screens/ScreenTransition.h"

namespace Zentrix::Scripts::GUIScripts {

bool TutorialGUI::tutorialShown() const {
    return Zentrix::Scripts::PlayerPrefsManager::GetInt(tutorialShownPlayerPrefsString, 0) != 0;
}

bool TutorialGUI::isOpen() const {
    return ScreenTransition::IsShown(gameObject());
}

void TutorialGUI::ShowIfNeverAppeared() {
    if (!tutorialShown()) Activate();
}

void TutorialGUI::Activate() {
    // Freezing the game with no screen to close again would lock it.
    if (!GetComponent<engine::ui::Canvas>()) {
        // Returning here also leaves the flag unset and the banner untouched.
        engine::LogWarning("TutorialGUI: there is no tutorial screen to show");
        return;
    }
    if (auto* ads = IAdnetworksManager::Current()) ads->HideBanner();
    Zentrix::Scripts::PlayerPrefsManager::SetInt(tutorialShownPlayerPrefsString, 1);
    // Saved right away, before the game freezes, so the flag does not depend on a later save.
    engine::PrefsStore::Current().Save();
    engine::Time::SetTimeScale(0);
    ScreenTransition::Show(gameObject());
}

void TutorialGUI::Deactivate() {
    // The scale becomes 1 whatever it was before Activate.
    engine::Time::SetTimeScale(1);
    ScreenTransition::Hide(gameObject());
    if (auto* ads = IAdnetworksManager::Current()) ads->ShowBanner("", "", false);
}

} // namespace Zentrix::Scripts::GUIScripts
