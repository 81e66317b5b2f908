#pragma once
// The tutorial screen. It opens on the first game of an installation (the flag is
// stored as it opens, so closing the app with it open does not bring it back) and at
// any time from the in-game tutorial button; the game is frozen (time scale 0) while
// it is open. Sits on the tutorial screen's object (a canvas); on any other object it
// never opens. Main thread only.
#include "engine/scene/Component.h"

#include <string>

namespace Zentrix::Scripts::GUIScripts {

class TutorialGUI : public engine::ComponentT<TutorialGUI> {
  public:
    // The game wrapper's key of the "shown once" flag.
    std::string tutorialShownPlayerPrefsString = "TUTORIALSHOWN";

    // Hides the banner, stores the flag, freezes the game and shows the screen.
    void Activate();
    // Releases the game (time scale 1), hides the screen and shows the banner.
    void Deactivate();
    // The close button.
    void OnCloseButtonClick() { Deactivate(); }
    // Activate() when the stored flag is still 0.
    void ShowIfNeverAppeared();
    // Whether the stored flag says the tutorial was shown.
    bool tutorialShown() const;
    // The screen is open (shown and not on its way out).
    bool isOpen() const;
};

} // namespace Zentrix::Scripts::GUIScripts
