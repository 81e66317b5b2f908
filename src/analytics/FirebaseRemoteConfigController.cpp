/*
 * Registers defaults with the remote-configuration SDK, fetches remote values and answers typed
 * lookups. The initializer's SDK-thread signal runs SetUpSdk, which pushes the defaults and then
 * fetches; a successful fetch sets isUpdated. A main-thread task polls that flag and then runs the
 * scene's actions, onUpdated and the queued actions, in that order. The two threads meet only in
 * Shared, where a mutex guards the maps and lists and an atomic carries the flag.
 */
#include "analytics/FirebaseRemoteConfigController.h"

#include "analytics/FirebaseInitializer.h"
#include "engine/Log.h"
#include "engine/sdk/remoteconfig/RemoteValueText.h"

#include <algorithm>
#include <utility>

using engine::sdk::AsyncOutcome;
using engine::sdk::ConfigValue;
using engine::sdk::RemoteConfig;

namespace {

// The SDK's value of `key`, or nullopt when the SDK does not know the key.
std::optional<ConfigValue> KnownValue(const std::string& key) {
    if (FirebaseRemoteConfigController::IsLogEnabled())
        engine::LogInfo(std::string(FirebaseRemoteConfigController::LOG_PREFIX) + "### getvalue " + key);
    ConfigValue value = RemoteConfig().GetValue(key);
    // A static value means the SDK has neither a remote value nor a default, so callers fall back
    // to their own. With "2" registered for a key and nothing fetched, GetInt(key, 5) returns 2,
    // not 5.
    if (value.source() == engine::sdk::ValueSource::staticValue) return std::nullopt;
    return value;
}

// Not owned; while null, Current falls back to the controller's instance.
IRemoteValues* g_currentValues = nullptr;

} // namespace

IRemoteValues* IRemoteValues::Current() {
    if (g_currentValues) return g_currentValues;
    return FirebaseRemoteConfigController::instance();
}

void IRemoteValues::SetCurrent(IRemoteValues* values) {
    g_currentValues = values;
}

FirebaseRemoteConfigController::FirebaseRemoteConfigController() : _shared(std::make_shared<Shared>()) {}

// The scene settings and onUpdated are copied, but Shared is new: registered defaults and the
// updated flag stay with the original, as do its queued actions and subscription.
FirebaseRemoteConfigController::FirebaseRemoteConfigController(const FirebaseRemoteConfigController& other)
    : SingletonMono<FirebaseRemoteConfigController>(other), IRemoteValues(), defaultData(other.defaultData),
      onUpdatedAct(other.onUpdatedAct), onUpdated(other.onUpdated), _shared(std::make_shared<Shared>()) {}

template <>
std::string FirebaseRemoteConfigController::GetValue<std::string>(const std::string& key,
                                                                  std::string defValue) {
    auto value = KnownValue(key);
    return value ? value->StringValue() : defValue;
}

template <> long FirebaseRemoteConfigController::GetValue<long>(const std::string& key, long defValue) {
    auto value = KnownValue(key);
    return value ? value->LongValue() : defValue;
}

template <> double FirebaseRemoteConfigController::GetValue<double>(const std::string& key, double defValue) {
    auto value = KnownValue(key);
    return value ? value->DoubleValue() : defValue;
}

template <> bool FirebaseRemoteConfigController::GetValue<bool>(const std::string& key, bool defValue) {
    auto value = KnownValue(key);
    return value ? value->BooleanValue() : defValue;
}

template <> int FirebaseRemoteConfigController::GetValue<int>(const std::string& key, int defValue) {
    auto value = KnownValue(key);
    if (!value) return defValue;
    // A known key whose text is not a valid integer gives 0; defValue is used only for an unknown
    // key.
    return engine::sdk::ParseRemoteInt32(value->StringValue()).value_or(0);
}

template <> float FirebaseRemoteConfigController::GetValue<float>(const std::string& key, float defValue) {
    auto value = KnownValue(key);
    if (!value) return defValue;
    std::string text = value->StringValue();
    // Accepts a decimal comma, so "1,5" parses as 1.5. Text that still fails to parse gives 0, not
    // defValue.
    std::replace(text.begin(), text.end(), ',', '.');
    return engine::sdk::ParseRemoteFloat(text).value_or(0.0f);
}

void FirebaseRemoteConfigController::Log(const std::string& text) {
    if (_isLog.load()) engine::LogInfo(LOG_PREFIX + text);
}

// Unlike Log, this ignores the log switch, so fetch results are reported even when the optional
// lines are off.
void FirebaseRemoteConfigController::Write(const std::string& text, bool warning) {
    engine::Log(warning ? engine::LogLevel::warning : engine::LogLevel::info, LOG_PREFIX + text);
}

void FirebaseRemoteConfigController::AddDefault(const std::string& key, const std::string& value) {
    AddDefault(*_shared, key, value);
}

void FirebaseRemoteConfigController::AddDefault(Shared& shared, const std::string& key, DefaultValue value) {
    std::lock_guard lock(shared.mutex);
    // The first registration wins: adding "a" as "1" and then as "2" keeps "1", and the second
    // call returns without contacting the SDK.
    if (!shared.defaults.try_emplace(key, std::move(value)).second) return;
    // Under the lock, so the SDK never gets an older map after a newer one.
    RemoteConfig().SetDefaults(shared.defaults);
}

std::map<std::string, FirebaseRemoteConfigController::DefaultValue>
FirebaseRemoteConfigController::defaults() const {
    // The copy is made under the lock, because the SDK's thread may be inserting defaults at the
    // same time.
    std::lock_guard lock(_shared->mutex);
    return _shared->defaults;
}

void FirebaseRemoteConfigController::ExecuteWhenInited(std::function<void()> action) {
    // An empty function is dropped here, so the queue holds only callable actions and
    // WaitForUpdate can call them without a test.
    if (!action) return;
    if (isUpdated()) {
        action();
        return;
    }
    _waitInitTasks.push_back(std::move(action));
}

void FirebaseRemoteConfigController::OnStart() {
    {
        // SetUpSdk reads this copy on the SDK's thread. It must be filled before the subscription
        // below, or the signal could arrive while the list is still empty. Later edits to the
        // public defaultData member do not reach it.
        std::lock_guard lock(_shared->mutex);
        _shared->defaultData = defaultData;
    }
    if (FirebaseInitializer* initializer = FirebaseInitializer::instance()) {
        _readinessEvent = initializer->onFirebaseInitializedFirebaseThread.Share();
        // Captures the shared state and not this, so a set-up or fetch in progress can finish
        // after the component is destroyed.
        _readinessHandle = _readinessEvent->Subscribe([shared = _shared] { SetUpSdk(shared); });
    }
    // Started even without an initializer; the task then waits until a fetch started by
    // FetchDataAsync succeeds.
    StartTask(WaitForUpdate());
}

void FirebaseRemoteConfigController::OnDestroy() {
    if (_readinessEvent) _readinessEvent->Unsubscribe(_readinessHandle);
    _readinessEvent.reset();
    SingletonMono<FirebaseRemoteConfigController>::OnDestroy();
}

void FirebaseRemoteConfigController::ResetStatics() {
    SingletonMono<FirebaseRemoteConfigController>::ResetStatics();
    _isLog.store(false);
}

void FirebaseRemoteConfigController::SetUpSdk(const std::shared_ptr<Shared>& shared) {
    Log("InitializeFirebase");
    std::vector<FirebaseRemoteDefaultData> extra;
    {
        // The list is copied out and the lock released before the loop, because AddDefault locks
        // the same mutex, which is not recursive; calling it with the lock held would deadlock.
        std::lock_guard lock(shared->mutex);
        extra = shared->defaultData;
    }
    for (auto& entry : extra) {
        Log("Add Def " + entry.key + " " + entry.value);
        AddDefault(*shared, entry.key, entry.value);
    }
    {
        std::lock_guard lock(shared->mutex);
        // try_emplace keeps a value that the scene or an earlier AddDefault gave for these keys.
        // The three are inserted together and the SDK gets the whole map once.
        shared->defaults.try_emplace(KEY_REWARDED_COUNT, std::string("2"));
        shared->defaults.try_emplace(KEY_SESSION_LEGTH_TO_INVOKE_BONUS, std::string("10"));
        shared->defaults.try_emplace(KEY_IS_PART_OF_BONUS_EXPERIMENT, false);
        RemoteConfig().SetDefaults(shared->defaults);
    }
    Log("RemoteConfig configured and ready!");
    Fetch(shared);
}

void FirebaseRemoteConfigController::FetchDataAsync() {
    Fetch(_shared);
}

void FirebaseRemoteConfigController::Fetch(const std::shared_ptr<Shared>& shared) {
    Log("Fetching data...");
    // The callback holds its own reference to the shared state, keeping it alive until the fetch
    // completes.
    RemoteConfig().FetchAsync(0, [shared](AsyncOutcome outcome) { OnFetchCompleted(shared, outcome); });
}

void FirebaseRemoteConfigController::OnFetchCompleted(const std::shared_ptr<Shared>& shared,
                                                      AsyncOutcome outcome) {
    // The outcome only chooses a log line; what happens next depends on the status read from the
    // SDK below.
    if (outcome == AsyncOutcome::canceled)
        Log("Fetch canceled.");
    else if (outcome == AsyncOutcome::faulted)
        Log("Fetch encountered an error.");
    else
        Log("Fetch completed successfully!");

    engine::sdk::ConfigInfo info = RemoteConfig().Info();
    switch (info.lastFetchStatus) {
    case engine::sdk::LastFetchStatus::success:
        RemoteConfig().ActivateAsync();
        Write("Remote data loaded and ready (last fetch time " +
                  engine::sdk::FormatConfigTime(info.fetchTime) + ").",
              false);
        Log("Data loaded!");
        // Releases WaitForUpdate on the main thread. The failure and pending branches leave the
        // flag as it was, so the task keeps waiting and a later fetch can still complete it.
        shared->isUpdated.store(true);
        break;
    case engine::sdk::LastFetchStatus::failure:
        if (info.lastFetchFailureReason == engine::sdk::FetchFailureReason::throttled)
            Write("Fetch throttled until " + engine::sdk::FormatConfigTime(info.throttledEndTime), true);
        else
            Write("Fetch failed for unknown reason", true);
        break;
    case engine::sdk::LastFetchStatus::pending:
        Write("Latest Fetch call still pending.", true);
        break;
    }
}

engine::Task FirebaseRemoteConfigController::WaitForUpdate() {
    while (!_shared->isUpdated.load())
        co_await engine::NextFrame();
    CallOnFetched();
    onUpdated.Invoke();
    while (!_waitInitTasks.empty()) {
        // The action is moved out and removed before it runs, so the queue is already consistent
        // if the action itself calls ExecuteWhenInited.
        std::function<void()> action = std::move(_waitInitTasks.front());
        _waitInitTasks.pop_front();
        action();
    }
}

void FirebaseRemoteConfigController::CallOnFetched() {
    Log("CallOnFetched");
    for (auto& act : onUpdatedAct) {
        // The comparison is on exact text, so a value of "True" does not match a check for "true".
        if (GetValue<std::string>(act.key, std::string()) == act.valueCheck) {
            Log("event " + act.key + " is triggered! Value OK!");
            if (act.action) act.action();
        } else {
            Log("event " + act.key + " is NOT triggered! Value mismatch");
        }
    }
}

void FirebaseRemoteConfigController::DisplayData() {
    Log("Current Data:");
    // Reads the SDK directly, without the unknown-key fallback of GetValue. The result goes
    // through Log, so it shows only while the log switch is on.
    Log(std::string(KEY_REWARDED_COUNT) + " : " +
        std::to_string(RemoteConfig().GetValue(KEY_REWARDED_COUNT).LongValue()));
}
