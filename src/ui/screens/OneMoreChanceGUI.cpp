/*
 * Polls the ad manager each frame and mirrors its readiness onto one button, so the button also
 * turns off again when a video stops being ready.
 */
#include "ui/screens/OneMoreChanceGUI.h"

#include "ads/IAdnetworksManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"

namespace Zentrix::Scripts::GUIScripts {

void OneMoreChanceGUI::OnCloned(const engine::CloneMap& map) {
    _oneMoreChanceButton = map.Map(_oneMoreChanceButton);
}

void OneMoreChanceGUI::OnFrame() {
    if (!_oneMoreChanceButton) return;
    auto* ads = IAdnetworksManager::Current();
    // Without an ad manager the button is not interactable.
    _oneMoreChanceButton->interactable = ads && ads->RewardedVideoLoaded("");
}

void OneMoreChanceGUI::Deactivate() {
    gameObject()->SetActive(false);
}

} // namespace Zentrix::Scripts::GUIScripts
