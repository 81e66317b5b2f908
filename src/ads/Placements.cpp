/*
 * Keeps the placement text in process-wide statics and composes it on request. RetrievePlacements
 * either stores the remote value at once or subscribes to the controller's update, whose handler
 * unsubscribes and runs the retrieval again. Get joins the stored text with the custom placements.
 */
#include "ads/Placements.h"

#include "ads/AdNetworksManager.h"
#include "analytics/FirebaseRemoteConfigController.h"

#include <algorithm>

namespace AdNetworks {

void Placements::RetrievePlacements() {
    auto* remote = FirebaseRemoteConfigController::instance();
    if (remote && remote->isUpdated()) {
        Set(FirebaseRemoteConfigController::GetValue<std::string>(PLACEMENT_KEY_REMOTE, ""));
        return;
    }
    // The flag keeps repeated calls before the fetch from stacking handlers. Without a controller
    // nothing is subscribed, so a later call has to try again.
    if (remote && !_isSubscribed) {
        _isSubscribed = true;
        _subscription = remote->onUpdated.Subscribe([] { OnFirebaseUpdate(); });
    }
}

void Placements::OnFirebaseUpdate() {
    if (auto* remote = FirebaseRemoteConfigController::instance(); remote && _isSubscribed)
        remote->onUpdated.Unsubscribe(_subscription);
    // Cleared before the retry, so that RetrievePlacements can subscribe again if the values are
    // still not in.
    _isSubscribed = false;
    RetrievePlacements();
}

// The placement's "Retrieved placement: " line goes to a development log that
// discards it.
void Placements::Set(const std::string& plc) {
    _isRetrieved = true;
    _placementCurrent = plc;
}

std::string Placements::Get() {
    if (!_isRetrieved) return PLACEMENT_INVALID;
    std::string custom;
    if (!_placementsCustom.empty()) {
        custom = "|";
        // Only the placements are joined, not their identifiers: "a" and "b" after the remote text
        // "main" give "main|a b".
        for (std::size_t i = 0; i < _placementsCustom.size(); ++i)
            custom += (i ? " " : "") + _placementsCustom[i].second;
    }
    AdNetworksManager::Log("Placement custom: " + custom);
    return _placementCurrent + custom;
}

void Placements::AddPlacementCustom(const std::string& placement, std::string identifier) {
    // With two entries stored, an empty identifier becomes "plc_2".
    if (identifier.empty()) identifier = "plc_" + std::to_string(_placementsCustom.size());
    auto it = std::find_if(_placementsCustom.begin(), _placementsCustom.end(),
                           [&](const auto& e) { return e.first == identifier; });
    if (it != _placementsCustom.end())
        it->second = placement;
    else
        _placementsCustom.emplace_back(identifier, placement);
}

void Placements::ResetStatics() {
    _placementCurrent.clear();
    _isRetrieved = false;
    _isSubscribed = false;
    _placementsCustom.clear();
}

} // namespace AdNetworks
