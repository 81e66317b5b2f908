/*
 * Carries remote values through three stages: a fetch reads them from a file or an HTTP source,
 * Conclude stores them in _fetched, and ActivateAsync moves them to _active, where GetValue finds
 * them ahead of the defaults. FetchAsync posts to the backend thread, where RunFetch plays out the
 * configured outcome or reads the source. The state is shared between threads under _mutex, which
 * is released before a completion callback runs, so that the callback can call back into this
 * class.
 */
#include "engine/sdk/remoteconfig/RemoteConfigStandIn.h"

#include "engine/Log.h"
#include "engine/io/ReadFile.h"
#include "engine/json/Json.h"
#include "engine/net/HttpClient.h"
#include "engine/os/Thread.h"
#include "engine/runtime/StandInThread.h"
#include "engine/runtime/StateReport.h"
#include "engine/sdk/NameTable.h"
#include "engine/sdk/analytics/BackendThread.h"
#include "engine/time/UtcClock.h"

#include <array>
#include <utility>

namespace engine::sdk {
namespace {

constexpr const char* LOG_PREFIX = "RemoteConfig SDK: ";

constexpr NameTable<FetchOutcome, 4> OUTCOME_NAMES{{
    {FetchOutcome::success, "success"},
    {FetchOutcome::failure, "failure"},
    {FetchOutcome::throttled, "throttled"},
    {FetchOutcome::pending, "pending"},
}};

// The comparison is case-sensitive, and a source with neither prefix is treated as a file path.
bool IsHttpSource(std::string_view source) {
    return source.starts_with("http://") || source.starts_with("https://");
}

// A JSON string loses its quotes, a boolean becomes the word that DefaultText also uses, and
// anything else, nested objects included, is kept as its JSON text.
std::string ValueText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    return DumpJson(value);
}

// Only a relative file path is joined to the base folder: with base "/data", "rc.json" gives
// "/data/rc.json", while "/tmp/rc.json" and an HTTP address stay as they are.
std::string Resolve(const RemoteConfigStandInConfig& config) {
    if (IsHttpSource(config.source) || config.baseFolder.empty() ||
        std::filesystem::path(config.source).is_absolute())
        return config.source;
    return (config.baseFolder / config.source).string();
}

std::string DefaultText(const RemoteDefault& value) {
    if (auto* text = std::get_if<std::string>(&value)) return *text;
    return std::get<bool>(value) ? "true" : "false";
}

} // namespace

const char* FetchOutcomeName(FetchOutcome outcome) {
    return NameIn(OUTCOME_NAMES, outcome, "success");
}

std::optional<FetchOutcome> ParseFetchOutcome(std::string_view name) {
    return ValueIn(OUTCOME_NAMES, name);
}

RemoteConfigStandIn& RemoteConfigStandIn::Instance() {
    static RemoteConfigStandIn standIn;
    return standIn;
}

RemoteConfigStandIn::RemoteConfigStandIn() {
    // Fetches started and values activated: a script sees when remote values arrive.
    StateReport::Add("remoteConfig", [this](nlohmann::ordered_json& state) {
        // The lock is needed because fetches change these members on the backend thread. Values
        // fetched but not yet activated are left out of the count.
        std::lock_guard lock(_mutex);
        state["remoteConfig"] = {{"fetches", _fetches}, {"activeValues", _active.size()}};
    });
}

// Values, defaults and counters stay as they are. A fetch already posted keeps the delay it was
// given but reads the rest of the configuration when it runs.
void RemoteConfigStandIn::Configure(const RemoteConfigStandInConfig& config) {
    std::lock_guard lock(_mutex);
    _config = config;
}

void RemoteConfigStandIn::Reset() {
    std::lock_guard lock(_mutex);
    _config = {};
    _defaults.clear();
    _fetched.reset();
    _active.clear();
    _info = {};
    // Without a last success the next fetch cannot be answered as cached, whatever expiration it
    // is given.
    _lastSuccess.reset();
    _fetches = 0;
}

void RemoteConfigStandIn::SetDefaults(const std::map<std::string, RemoteDefault>& defaults) {
    // The texts are built before locking, so readers wait only for the move.
    Values texts;
    for (auto& [key, value] : defaults)
        texts.emplace(key, DefaultText(value));
    std::lock_guard lock(_mutex);
    _defaults = std::move(texts);
}

void RemoteConfigStandIn::FetchAsync(double cacheExpirationSeconds,
                                     std::function<void(AsyncOutcome)> onComplete) {
    double seconds;
    {
        std::lock_guard lock(_mutex);
        // Counts calls, not reads of the source: a fetch that turns out cached or fails counts as
        // well.
        ++_fetches;
        seconds = _config.fetchSeconds;
    }
    // Whether the cache is fresh is decided in RunFetch, after the delay, so a cached answer waits
    // just as long as a real one.
    BackendThread::Post(
        [this, cacheExpirationSeconds, onComplete = std::move(onComplete)] {
            RunFetch(cacheExpirationSeconds, onComplete);
        },
        seconds);
}

void RemoteConfigStandIn::RunFetch(double cacheExpirationSeconds,
                                   const std::function<void(AsyncOutcome)>& onComplete) {
    auto complete = [&](AsyncOutcome outcome) {
        if (onComplete) onComplete(outcome);
    };
    RemoteConfigStandInConfig config;
    bool cached = false;
    {
        std::lock_guard lock(_mutex);
        // A snapshot, so the whole fetch follows one configuration even if Configure is called
        // meanwhile, and the slow read below needs no lock.
        config = _config;
        // With an expiration of 3600 and a success 100 seconds ago, 100 < 3600 and the fetch
        // counts as cached. It then reports success but leaves the fetched values and fetchTime
        // alone. An expiration of 0, or no success so far, goes on to the configured outcome.
        cached = cacheExpirationSeconds > 0 && _lastSuccess &&
                 StandInClock::Now() - *_lastSuccess < cacheExpirationSeconds;
        if (cached) {
            _info.lastFetchStatus = LastFetchStatus::success;
            _info.lastFetchFailureReason = FetchFailureReason::none;
        }
    }
    if (cached) {
        complete(AsyncOutcome::completed);
        return;
    }
    // The inner block ends the lock before the callback runs. Only a throttled failure moves
    // throttledEndTime; a throttleSeconds of 1.5 puts it one and a half seconds after now, and the
    // cast is needed because the clock counts in whole ticks.
    auto fail = [&](FetchFailureReason reason) {
        {
            std::lock_guard lock(_mutex);
            _info.lastFetchStatus = LastFetchStatus::failure;
            _info.lastFetchFailureReason = reason;
            if (reason == FetchFailureReason::throttled)
                _info.throttledEndTime =
                    UtcClock::Now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                          std::chrono::duration<double>(config.throttleSeconds));
        }
        complete(AsyncOutcome::faulted);
    };
    switch (config.outcome) {
    // The caller is told canceled while the status stays pending, which sets this case apart from
    // the failures, whose outcome is faulted.
    case FetchOutcome::pending: {
        {
            std::lock_guard lock(_mutex);
            _info.lastFetchStatus = LastFetchStatus::pending;
            _info.lastFetchFailureReason = FetchFailureReason::none;
        }
        complete(AsyncOutcome::canceled);
        return;
    }
    case FetchOutcome::throttled:
        fail(FetchFailureReason::throttled);
        return;
    case FetchOutcome::failure:
        fail(FetchFailureReason::error);
        return;
    case FetchOutcome::success:
        break;
    }
    std::string resolved = Resolve(config);
    // The callback may run after this method has returned, so it captures its own copies of
    // resolved and onComplete. The local complete must not be used in it, as that holds references
    // to this call's variables.
    if (IsHttpSource(resolved) && (config.httpWithoutWaiting || !os::ThreadsAvailable())) {
        // Nothing here may wait for the answer (the browser's page has one thread): the
        // fetch ends when the answer comes back through the main-thread queue.
        HttpClient::Get(resolved, {}, [this, resolved, onComplete](const HttpResponse& response) {
            std::string error;
            std::optional<Values> values = ValuesOfAnswer(response, error);
            Conclude(resolved, std::move(values), error, onComplete);
        });
        return;
    }
    std::string error;
    // Blocks the backend thread until the source is read, so other work posted there may have to
    // wait.
    std::optional<Values> values = ReadSource(resolved, error);
    Conclude(resolved, std::move(values), error, onComplete);
}

void RemoteConfigStandIn::Conclude(const std::string& resolved, std::optional<Values> values,
                                   const std::string& error,
                                   const std::function<void(AsyncOutcome)>& onComplete) {
    auto complete = [&](AsyncOutcome outcome) {
        if (onComplete) onComplete(outcome);
    };
    // Tested ahead of the general failure, which would log a warning and mark the fetch as failed.
    // The fetch info keeps what it held before.
    if (!values && error == HttpClient::CANCELLED) {
        // The program is closing: nothing to report.
        complete(AsyncOutcome::canceled);
        return;
    }
    // A failed fetch leaves _fetched, _active and _lastSuccess alone, so earlier values stay
    // usable and the cache age still runs from the last success.
    if (!values) {
        engine::LogWarning(std::string(LOG_PREFIX) + "fetch from " + resolved + " failed: " + error);
        {
            std::lock_guard lock(_mutex);
            _info.lastFetchStatus = LastFetchStatus::failure;
            _info.lastFetchFailureReason = FetchFailureReason::error;
        }
        complete(AsyncOutcome::faulted);
        return;
    }
    {
        std::lock_guard lock(_mutex);
        // Replaces an earlier fetch that was not yet activated; the two are not merged. Reads
        // through GetValue do not change until ActivateAsync.
        _fetched = std::move(*values);
        _info.lastFetchStatus = LastFetchStatus::success;
        _info.lastFetchFailureReason = FetchFailureReason::none;
        _info.fetchTime = UtcClock::Now();
        // Two clocks on purpose: fetchTime is the UTC time shown to callers, while this one is
        // compared with StandInClock in RunFetch and must come from the same clock.
        _lastSuccess = StandInClock::Now();
    }
    complete(AsyncOutcome::completed);
}

std::optional<RemoteConfigStandIn::Values> RemoteConfigStandIn::ValuesOfAnswer(const HttpResponse& response,
                                                                               std::string& error) {
    // The client's error text is passed on unchanged, because Conclude recognises a cancelled
    // request by comparing it with HttpClient::CANCELLED.
    if (!response.Ok()) {
        error = response.error.empty() ? "no response" : response.error;
        return std::nullopt;
    }
    return ParseValues(response.body, error);
}

std::optional<RemoteConfigStandIn::Values> RemoteConfigStandIn::ReadSource(const std::string& resolved,
                                                                           std::string& error) {
    // Both kinds of source end in ParseValues, so a file and a server answer must have the same
    // form.
    if (IsHttpSource(resolved)) return ValuesOfAnswer(HttpClient::GetSync(resolved), error);
    std::string text;
    std::string why;
    if (!ReadFileBounded(resolved, JsonLimits{}.maxBytes, text, why)) {
        error = "cannot read the file: " + why;
        return std::nullopt;
    }
    return ParseValues(text, error);
}

std::optional<RemoteConfigStandIn::Values> RemoteConfigStandIn::ParseValues(const std::string& text,
                                                                            std::string& error) {
    std::string parseError;
    std::optional<Json> json = ParseJson(text, &parseError);
    if (!json) {
        error = "not JSON (" + parseError + ")";
        return std::nullopt;
    }
    // The top level must be an object, so [1, 2] is refused. An empty object is a success with no
    // values, and activating it removes the earlier remote values.
    if (!json->is_object()) {
        error = std::string("expected an object of keys, found ") + JsonTypeName(*json);
        return std::nullopt;
    }
    Values values;
    for (auto it = json->begin(); it != json->end(); ++it)
        values.emplace(it.key(), ValueText(it.value()));
    return values;
}

bool RemoteConfigStandIn::ActivateAsync() {
    std::lock_guard lock(_mutex);
    // The fetched set is used up by activation, so a second call without a new fetch in between
    // returns false.
    if (!_fetched) return false;
    // The whole set is replaced: a key missing from the new values falls back to its default, even
    // if it was remote before.
    _active = std::move(*_fetched);
    _fetched.reset();
    return true;
}

ConfigInfo RemoteConfigStandIn::Info() const {
    std::lock_guard lock(_mutex);
    return _info;
}

std::vector<std::string> RemoteConfigStandIn::Keys() const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> keys;
    for (auto& entry : _defaults)
        keys.push_back(entry.first);
    // Keys already listed as defaults are skipped: defaults a and b with active b and c give a, b,
    // c.
    for (auto& entry : _active)
        if (!_defaults.contains(entry.first)) keys.push_back(entry.first);
    return keys;
}

ConfigValue RemoteConfigStandIn::GetValue(const std::string& key) const {
    std::lock_guard lock(_mutex);
    // Presence decides, not content: a remote value that is an empty text still wins over the
    // default. The text is copied out under the lock, so the result stays valid when a later
    // activation replaces the map.
    if (auto it = _active.find(key); it != _active.end())
        return ConfigValue(it->second, ValueSource::remoteValue);
    if (auto it = _defaults.find(key); it != _defaults.end())
        return ConfigValue(it->second, ValueSource::defaultValue);
    return ConfigValue({}, ValueSource::staticValue);
}

int RemoteConfigStandIn::fetchCount() const {
    std::lock_guard lock(_mutex);
    return _fetches;
}

// Gives the place the next fetch would read under the current configuration, without checking that
// it exists.
std::string RemoteConfigStandIn::ResolvedSource() const {
    std::lock_guard lock(_mutex);
    return Resolve(_config);
}

} // namespace engine::sdk
