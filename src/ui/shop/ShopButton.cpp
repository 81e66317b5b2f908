/*
 * Binds the button's click to the screen manager's shop call; the listener holds a Ref, checked on
 * each click, instead of a raw pointer.
 */
#include "ui/shop/ShopButton.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "ui/GUIManager.h"

namespace Zentrix::Scripts::GUIScripts {

void ShopButton::OnCreate() {
    if (auto* button = GetComponent<engine::ui::Button>()) {
        engine::Ref<ShopButton> self(this);
        button->onClick.AddListener([self] {
            if (self) self->OpenShop();
        });
    }
}

void ShopButton::OpenShop() {
    if (gui) gui->ShowShopGUI();
}

} // namespace Zentrix::Scripts::GUIScripts
