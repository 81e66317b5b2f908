#pragma once
// The placement text every show request passes to the mediation SDK: the remote
// "max_placement" once the remote configuration is fetched ("max_placement_invalid"
// before), followed by "|" and the custom placements when there are any. Main thread.
#include <string>
#include <utility>
#include <vector>

namespace AdNetworks {

class Placements {
  public:
    static constexpr const char* PLACEMENT_KEY_REMOTE = "max_placement";
    static constexpr const char* PLACEMENT_INVALID = "max_placement_invalid";

    static void RetrievePlacements();
    static std::string Get();
    static void Set(const std::string& plc);
    static void AddPlacementCustom(const std::string& placement, std::string identifier);
    // Test support.
    static void ResetStatics();

  private:
    static void OnFirebaseUpdate();
    static inline std::string _placementCurrent;
    static inline bool _isRetrieved = false;
    static inline bool _isSubscribed = false;
    static inline unsigned long long _subscription = 0;
    static inline std::vector<std::pair<std::string, std::string>> _placementsCustom; // insertion order
};

} // namespace AdNetworks
