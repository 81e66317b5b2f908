/*
 * Couples the time scale to the screen's visibility, leaving the showing and hiding to
 * ScreenTransition.
 */
#include "ui/screens/PauseGUI.h"

#include "engine/time/Time.h"
#include "ui/screens/ScreenTransition.h"

namespace Zentrix::Scripts::GUIScripts {

void PauseGUI::Activate() {
    engine::Time::SetTimeScale(0);
    ScreenTransition::Show(gameObject());
}

void PauseGUI::Deactivate() {
    // Must come before Hide, which skips the disappear effects while the time scale is 0.
    engine::Time::SetTimeScale(1);
    ScreenTransition::Hide(gameObject());
}

bool PauseGUI::isOpen() const {
    return ScreenTransition::IsShown(gameObject());
}

} // namespace Zentrix::Scripts::GUIScripts
