#pragma once
// The tutorial screen. Until the screens are built it only notes that the first game
// would show it; it stores nothing and does not freeze the game.
#include "engine/scene/Component.h"

#include <string>

namespace Zentrix::Scripts::GUIScripts {

class TutorialGUI : public engine::ComponentT<TutorialGUI> {
  public:
    std::string tutorialShownPlayerPrefsString = "TUTORIALSHOWN";

    // Shows the tutorial when it was never shown on this installation.
    void ShowIfNeverAppeared();
    // Whether the stored flag says the tutorial was shown.
    bool tutorialShown() const;
};

} // namespace Zentrix::Scripts::GUIScripts
