#pragma once
// The main menu's play button: starts a game, hides the menu, shows the in-game
// screen and puts the selected ball skin on the ball. Main thread only.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts {
class GameManager;
class ShopHandler;
} // namespace Zentrix::Scripts

namespace Zentrix::Scripts::GUIScripts {

class GUIManager;
class MainMenuGUI;

class PlayButton : public engine::ComponentT<PlayButton> {
  public:
    // Handed over by the screens' builder; the shop may be missing (no skin to put on).
    engine::Ref<GameManager> game;
    engine::Ref<MainMenuGUI> menu;
    engine::Ref<GUIManager> gui;
    engine::Ref<ShopHandler> shop;

    void OnClick();
};

} // namespace Zentrix::Scripts::GUIScripts
