/*
 * Checks ad readiness at intervals and switches one object to the opposite state.
 */
#include "ui/screens/RewardedWaitComponent.h"

#include "ads/IAdnetworksManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"

namespace Zentrix::Scripts::GUIScripts {

void RewardedWaitComponent::OnCloned(const engine::CloneMap& map) {
    _obj = map.Map(_obj);
}

void RewardedWaitComponent::OnFrame() {
    // Unscaled time keeps the checks going while the game is frozen.
    timer += engine::Time::unscaledDeltaTime();
    if (timer < CHECK_SECONDS) return;
    timer = 0;
    auto* ads = IAdnetworksManager::Current();
    // A missing ad manager counts as not ready, so the hint is shown.
    if (_obj) _obj->SetActive(!(ads && ads->RewardedVideoLoaded("")));
}

} // namespace Zentrix::Scripts::GUIScripts
