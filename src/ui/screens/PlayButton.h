#pragma once
// The main menu's play button: starts a game, hides the menu, shows the in-game
// screen and puts the selected ball skin on the ball. Main thread only.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts::GUIScripts {

class PlayButton : public engine::ComponentT<PlayButton> {
  public:
    void OnClick();
};

} // namespace Zentrix::Scripts::GUIScripts
