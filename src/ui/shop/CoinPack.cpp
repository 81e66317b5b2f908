/*
 * Turns a click into a rewarded video request and credits the coins from the video's callback;
 * without an ads manager the click does nothing.
 */
#include "ui/shop/CoinPack.h"

#include "ads/IAdnetworksManager.h"
#include "core/PlayerPrefsManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/progress/ScoreHandler.h"

namespace Zentrix::Scripts::GUIScripts {

void CoinPack::OnCreate() {
    if (auto* button = GetComponent<engine::ui::Button>()) {
        engine::Ref<CoinPack> self(this);
        button->onClick.AddListener([self] {
            if (self) self->Buy(self->_type);
        });
    }
}

void CoinPack::Buy(CoinsPackType type) {
    if (type != CoinsPackType::rewarded) return;
    IAdnetworksManager* ads = IAdnetworksManager::Current();
    if (!ads) return;
    // The callback holds its own reference to the score handler and not to this button, so the
    // reward does not depend on the button still existing.
    ads->ShowRewardedVideo(
        [credit = score](bool rewarded) {
            if (!rewarded) return;
            if (credit) credit->AddSpecialPoints(REWARDED_COINS);
            ::PlayerPrefsManager::Save(); // a reward is kept at once
        },
        "", false, "", nullptr);
}

} // namespace Zentrix::Scripts::GUIScripts
