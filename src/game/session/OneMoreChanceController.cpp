/*
 * Runs the continue offer from Activate to one of two stored callbacks. Activate shows the panel
 * or fails at once; ChanceUse spends a chance and waits for the video result; ChanceFail reports
 * the loss and refills the count. isCanUseChance is checked both on opening and on accepting,
 * since a loaded video may be gone by then.
 */
#include "game/session/OneMoreChanceController.h"

#include "ads/IAdnetworksManager.h"
#include "engine/Log.h"
#include "engine/scene/SceneObject.h"

namespace Zentrix::Scripts {

void OneMoreChanceController::AwakeSingleton() {
    ResetState();
}

void OneMoreChanceController::OnStart() {
    _SetChancesPerTry(_chancesPerTry);
}

void OneMoreChanceController::_SetChancesPerTry(int count) {
    Log("Set chances to " + std::to_string(count));
    // 98 gives 98 chances; 99 or more switches to infinite and leaves _chancesPerTry as it was.
    if (count < INFINITE_FROM) {
        _isInfiniteChances = false;
        _chancesPerTry = count;
    } else {
        _isInfiniteChances = true;
    }
    ResetState();
}

void OneMoreChanceController::Log(const std::string& message) const {
    if (isLog) engine::LogInfo(LOG_PREFIX + message);
}

bool OneMoreChanceController::isPanelShown() const {
    return _panel && _panel->activeInHierarchy();
}

bool OneMoreChanceController::isCanUseChance() const {
    if (!_isUseOneMoreChance || !(_isInfiniteChances || _chancesAvailable >= 1)) return false;
    if (_isDebugMode) return true;
    auto* ads = IAdnetworksManager::Current();
    return ads && ads->RewardedVideoLoaded("");
}

void OneMoreChanceController::SetCallbacks(std::function<void()> onChance, std::function<void()> onFail) {
    _onChance = std::move(onChance);
    _onFail = std::move(onFail);
}

void OneMoreChanceController::Activate(std::function<void()> onChance, std::function<void()> onFail) {
    Log("Activate with callbacks set");
    SetCallbacks(std::move(onChance), std::move(onFail));
    Activate();
}

void OneMoreChanceController::Activate() {
    Log("Activate...?");
    // An open offer stays as it is, though the overload with callbacks has already replaced the
    // stored pair.
    if (_panel && _panel->activeSelf()) return;
    if (!_panel || !isCanUseChance()) {
        ChanceFail();
        return;
    }
    Log("Activate!");
    _panel->SetActive(true);
}

void OneMoreChanceController::ChanceUse() {
    Log("Chance use...");
    if (!isCanUseChance()) {
        ChanceFail();
        return;
    }
    // With one chance per try the count drops to 0. Unless ResetState runs in between, the next
    // Activate fails at once, and ChanceFail restores the 1.
    --_chancesAvailable;
    Log("Chances: " + std::to_string(_chancesAvailable));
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
    Log("Show ADS...");
    // The video result can arrive later, so the callback holds a Ref and does nothing if the
    // controller is gone.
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
    Log("Chance Fail!");
    // The callback runs before the refill, so it still sees the old count.
    if (_onFail) _onFail();
    ResetState();
    HidePanel();
}

void OneMoreChanceController::ResetState() {
    _chancesAvailable = _isInfiniteChances ? INFINITE_CHANCES : _chancesPerTry;
    Log("Reset state! chancesAvailable: " + std::to_string(_chancesAvailable));
}

void OneMoreChanceController::HidePanel() {
    if (_panel) _panel->SetActive(false);
}

} // namespace Zentrix::Scripts
