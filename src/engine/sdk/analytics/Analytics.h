#pragma once
// The analytics SDK as the game sees it: a dependency check before first use and
// event logging. Analytics() is the SDK in use (our stand-in, AnalyticsStandIn).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::sdk {

// Outcome of a dependency check: available, or why not.
enum class DependencyStatus {
    available,
    unavailableDisabled,
    unavailableInvalid,
    unavailableMissing,
    unavailablePermission,
    unavailableUpdateRequired,
    unavailableUpdating,
    unavailableOther,
};
// "available", "unavailableOther", ... (the enumerator's name).
const char* DependencyStatusName(DependencyStatus status);
// The status of that name; nullopt for any other text.
std::optional<DependencyStatus> ParseDependencyStatus(std::string_view name);

// The SDK's standard parameter names.
inline constexpr const char* PARAMETER_ITEM_ID = "item_id";
inline constexpr const char* PARAMETER_ITEM_NAME = "item_name";

// An event parameter: a name with a text or a 64-bit integer.
struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, std::int64_t> value;
};

class IAnalytics {
  public:
    virtual ~IAnalytics() = default;
    // Checks (and repairs where it can) what the SDK depends on; `onComplete` runs
    // on the backend's thread (BackendThread). Any thread.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onComplete) = 0;
    // Records one event. Any thread.
    virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;
};

// The SDK in use. Any thread.
IAnalytics& Analytics();

} // namespace engine::sdk
