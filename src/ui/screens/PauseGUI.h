#pragma once
// The pause screen: the game is frozen (time scale 0) while it is open. Sits on the
// pause screen's object. Main thread only.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts::GUIScripts {

class PauseGUI : public engine::ComponentT<PauseGUI> {
  public:
    // Time scale 0, screen shown.
    void Activate();
    // Time scale 1, screen hidden.
    void Deactivate();
    // The close (resume) button.
    void OnCloseButtonClick() { Deactivate(); }
    // The screen is open (shown and not on its way out).
    bool isOpen() const;
};

} // namespace Zentrix::Scripts::GUIScripts
