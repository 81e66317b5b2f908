#include "ui/shop/NoAdsButton.h"

#include "engine/Log.h"
#include "engine/prefs/PrefsStore.h"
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
    engine::PrefsStore::Current().SetInt(ADS_ENABLED_KEY, 0);
    engine::PrefsStore::Current().Save(); // a purchase is kept at once
    engine::LogInfo("### [ADS]: NoAds bought: interstitials are off");
}

} // namespace Zentrix::Scripts::GUIScripts
