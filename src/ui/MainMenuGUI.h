#pragma once
// The main menu screen (built with the screens); its scene object is what the
// saved-game restore hides.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts::GUIScripts {

class MainMenuGUI : public engine::ComponentT<MainMenuGUI> {
  public:
    // The scene's main menu; set on creation, cleared when it goes.
    static inline MainMenuGUI* instance = nullptr;

    void OnCreate() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

} // namespace Zentrix::Scripts::GUIScripts
