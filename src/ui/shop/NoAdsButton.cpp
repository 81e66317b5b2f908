/*
 * Flips the stored ads switch on a click and derives both labels from that switch, on each enable
 * and again after the click. No bought flag is kept here, so the labels cannot drift from the
 * setting.
 */
#include "ui/shop/NoAdsButton.h"

#include "ads/IAdnetworksManager.h"
#include "engine/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Zentrix::Scripts::GUIScripts {

void NoAdsButton::OnCreate() {
    if (auto* button = GetComponent<engine::ui::Button>()) {
        engine::Ref<NoAdsButton> self(this);
        button->onClick.AddListener([self] {
            if (self) self->BuyNoAds();
        });
    }
}

void NoAdsButton::OnEnable() {
    ShowState();
}

void NoAdsButton::BuyNoAds() {
    IAdnetworksManager::DisableAds(); // kept in the store at once
    engine::LogInfo("### [ADS]: NoAds bought: interstitials are off");
    ShowState();
}

void NoAdsButton::ShowState() {
    const bool bought = !IAdnetworksManager::AdsEnabled();
    // Finds a label by its object's name under this button; a missing object or Text gives null
    // and that label is skipped.
    auto label = [this](const char* name) -> engine::ui::Text* {
        engine::Transform* t = gameObject()->transform.Find(name);
        return t ? t->gameObject()->GetComponent<engine::ui::Text>() : nullptr;
    };
    if (auto* title = label("Title")) title->text = bought ? BOUGHT_TITLE : OFFER_TITLE;
    if (auto* subtitle = label("Subtitle")) subtitle->text = bought ? BOUGHT_SUBTITLE : OFFER_SUBTITLE;
}

} // namespace Zentrix::Scripts::GUIScripts
