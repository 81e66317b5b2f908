#include "game/session/OneMoreChanceController.h"

#include "ads/IAdnetworksManager.h"
#include "engine/Log.h"
#include "engine/scene/SceneObject.h"

namespace Zentrix::Scripts {

void OneMoreChanceController::AwakeSingleton() {
    ResetState();
}

bool OneMoreChanceController::isCanUseChance() const {
    if (!_isUseOneMoreChance || _chancesAvailable < 1) return false;
    if (_isDebugMode) return true;
    auto* ads = IAdnetworksManager::Current();
    return ads && ads->RewardedVideoLoaded("");
}

void OneMoreChanceController::SetCallbacks(std::function<void()> onChance, std::function<void()> onFail) {
    _onChance = std::move(onChance);
    _onFail = std::move(onFail);
}

void OneMoreChanceController::Activate(std::function<void()> onChance, std::function<void()> onFail) {
    SetCallbacks(std::move(onChance), std::move(onFail));
    Activate();
}

void OneMoreChanceController::Activate() {
    if (_panel && _panel->activeSelf()) return;
    if (!_panel || !isCanUseChance()) {
        ChanceFail();
        return;
    }
    _panel->SetActive(true);
}

void OneMoreChanceController::ChanceUse() {
    if (!isCanUseChance()) {
        ChanceFail();
        return;
    }
    --_chancesAvailable;
    HidePanel();
    if (_isDebugMode) {
        if (_onChance) _onChance();
        return;
    }
    auto* ads = IAdnetworksManager::Current();
    if (!ads) {
        ChanceFail();
        return;
    }
    engine::Ref<OneMoreChanceController> self(this);
    ads->ShowRewardedVideo(
        [self](bool rewarded) {
            if (!self) return;
            if (!rewarded) {
                self->ChanceFail();
                return;
            }
            self->HidePanel();
            if (self->_onChance) self->_onChance();
        },
        "", false, "", nullptr);
}

void OneMoreChanceController::ChanceFail() {
    if (_onFail) _onFail();
    ResetState();
    HidePanel();
}

void OneMoreChanceController::ResetState() {
    _chancesAvailable = _chancesPerTry;
}

void OneMoreChanceController::HidePanel() {
    if (_panel) _panel->SetActive(false);
}

} // namespace Zentrix::Scripts
