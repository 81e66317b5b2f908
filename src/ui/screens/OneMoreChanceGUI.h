#pragma once
// The continue offer's accept button is interactable exactly while a rewarded video
// is ready (checked every frame). Main thread only.
#include "engine/scene/Component.h"

namespace engine::ui {
class Button;
}

namespace Zentrix::Scripts::GUIScripts {

class OneMoreChanceGUI : public engine::ComponentT<OneMoreChanceGUI> {
  public:
    engine::Ref<engine::ui::Button> _oneMoreChanceButton;

    // Hides this object.
    void Deactivate();

    void OnFrame() override;
    void OnCloned(const engine::CloneMap& map) override;
};

} // namespace Zentrix::Scripts::GUIScripts
