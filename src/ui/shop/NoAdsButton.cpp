/*
 * Connects the click of the button on the same object to the ads switch, which is changed through
 * a static call, so no ads manager instance is looked up first.
 */
#include "ui/shop/NoAdsButton.h"

#include "ads/IAdnetworksManager.h"
#include "engine/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"

namespace Zentrix::Scripts::GUIScripts {

void NoAdsButton::OnCreate() {
    if (auto* button = GetComponent<engine::ui::Button>()) {
        engine::Ref<NoAdsButton> self(this);
        button->onClick.AddListener([self] {
            if (self) self->BuyNoAds();
        });
    }
}

void NoAdsButton::BuyNoAds() {
    IAdnetworksManager::DisableAds(); // kept in the store at once
    engine::LogInfo("### [ADS]: NoAds bought: interstitials are off");
}

} // namespace Zentrix::Scripts::GUIScripts
