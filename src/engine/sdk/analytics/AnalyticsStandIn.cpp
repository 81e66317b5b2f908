/*
 * Answers dependency checks from a configured script and records each logged event in the log, in
 * a bounded in-memory list and, when a path is set, in a file. A check settles its answer under
 * the lock at call time and hands it to BackendThread, so the callback runs there without _mutex
 * held and may call back into this object. That one mutex guards the configuration, the check
 * counter, the event list and the event file state, which lets calls come from different threads.
 */
#include "engine/sdk/analytics/AnalyticsStandIn.h"

#include "engine/Log.h"
#include "engine/platform/PrivateFiles.h"
#include "engine/sdk/NameTable.h"
#include "engine/sdk/analytics/BackendThread.h"

#include <nlohmann/json.hpp>

#include <array>
#include <fstream>
#include <utility>

namespace engine::sdk {
namespace {

// Both name conversions below read this table, so a new status needs its own row and a larger
// count here.
constexpr NameTable<DependencyStatus, 8> STATUS_NAMES{{
    {DependencyStatus::available, "available"},
    {DependencyStatus::unavailableDisabled, "unavailableDisabled"},
    {DependencyStatus::unavailableInvalid, "unavailableInvalid"},
    {DependencyStatus::unavailableMissing, "unavailableMissing"},
    {DependencyStatus::unavailablePermission, "unavailablePermission"},
    {DependencyStatus::unavailableUpdateRequired, "unavailableUpdateRequired"},
    {DependencyStatus::unavailableUpdating, "unavailableUpdating"},
    {DependencyStatus::unavailableOther, "unavailableOther"},
}};

// Event lines kept at most; older ones are dropped.
constexpr std::size_t MAX_KEPT_EVENTS = 1000;

} // namespace

const char* DependencyStatusName(DependencyStatus status) {
    return NameIn(STATUS_NAMES, status, "unavailableOther");
}

std::optional<DependencyStatus> ParseDependencyStatus(std::string_view name) {
    return ValueIn(STATUS_NAMES, name);
}

IAnalytics& Analytics() {
    return AnalyticsStandIn::Instance();
}

AnalyticsStandIn& AnalyticsStandIn::Instance() {
    static AnalyticsStandIn standIn;
    return standIn;
}

void AnalyticsStandIn::Configure(const AnalyticsStandInConfig& config) {
    std::lock_guard lock(_mutex);
    _config = config;
    _checks = 0;
}

void AnalyticsStandIn::SetEventFile(const std::filesystem::path& file) {
    std::lock_guard lock(_mutex);
    _eventFile = file;
    _eventFileFailed = false;
}

void AnalyticsStandIn::Reset() {
    std::lock_guard lock(_mutex);
    _config = {};
    // Checks already posted to the backend thread are not cancelled; their callbacks still get the
    // status picked earlier.
    _checks = 0;
    _events.clear();
    _eventFile.clear();
    _eventFileFailed = false;
}

void AnalyticsStandIn::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onComplete) {
    DependencyStatus status;
    double seconds;
    {
        std::lock_guard lock(_mutex);
        // _checks still excludes this call: with dependencyFailures = 2, the calls that see 0 and
        // 1 get failureStatus, and those that see 2 or more get finalStatus.
        status = _checks < _config.dependencyFailures ? _config.failureStatus : _config.finalStatus;
        ++_checks;
        seconds = _config.checkSeconds;
    }
    // The status is captured by value, so a Configure or Reset during the delay does not change
    // this answer.
    BackendThread::Post(
        [status, onComplete = std::move(onComplete)] {
            if (onComplete) onComplete(status);
        },
        seconds);
}

void AnalyticsStandIn::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    std::string line = "Analytics SDK: event " + name;
    for (auto& p : parameters) {
        line += " " + p.name + "=";
        if (auto* text = std::get_if<std::string>(&p.value))
            line += *text;
        else
            line += std::to_string(std::get<std::int64_t>(p.value));
    }
    engine::LogInfo(line);
    // Held through both the append and the push, so concurrent callers leave their events in the
    // same order in the file and in _events.
    std::lock_guard lock(_mutex);
    if (!_eventFile.empty()) {
        nlohmann::ordered_json record{{"name", name}, {"parameters", nlohmann::ordered_json::array()}};
        for (auto& p : parameters) {
            nlohmann::ordered_json value;
            if (auto* text = std::get_if<std::string>(&p.value))
                value = *text;
            else
                value = std::get<std::int64_t>(p.value);
            record["parameters"].push_back({{"name", p.name}, {"value", value}});
        }
        // Invalid UTF-8 in a value is replaced, never thrown over.
        std::string why;
        const bool written = PrivateFiles::Append(
            _eventFile, record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n', why);
        // Said once per file, not once per event.
        if (!written && !_eventFileFailed) {
            // Only the warning is silenced: later events still try the file, and this one is still
            // kept in memory.
            _eventFileFailed = true;
            engine::LogWarning("Analytics SDK: events cannot be written to " + _eventFile.string());
        }
    }
    // At 1000 kept events the oldest goes first, leaving 999 before the push.
    if (_events.size() >= MAX_KEPT_EVENTS) _events.erase(_events.begin());
    _events.push_back({name, parameters});
}

int AnalyticsStandIn::checkCount() const {
    std::lock_guard lock(_mutex);
    return _checks;
}

std::vector<LoggedAnalyticsEvent> AnalyticsStandIn::Events() const {
    std::lock_guard lock(_mutex);
    return _events;
}

} // namespace engine::sdk
