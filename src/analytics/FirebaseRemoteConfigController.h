#pragma once
// The single gateway to remotely configured tuning values. Defaults registered here
// reach the remote-configuration SDK; once the analytics SDK is up the remote values
// are fetched once per launch (on the SDK's thread), activated, and the main thread
// is told through onUpdated and the queued ExecuteWhenInited actions.
//
// Threads: AddDefault, GetValue and isUpdated are safe from any thread; everything
// else is main thread only. onUpdated and queued actions always run on the main thread.
#include "analytics/FirebaseRemoteDefaultData.h"
#include "analytics/IRemoteValues.h"
#include "analytics/OnInitAction.h"
#include "analytics/SdkEvent.h"
#include "core/SingletonMono.h"
#include "engine/sdk/remoteconfig/RemoteConfig.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

class FirebaseRemoteConfigController : public SingletonMono<FirebaseRemoteConfigController>,
                                       public IRemoteValues {
  public:
    static constexpr const char* KEY_REWARDED_COUNT = "rewarded_count_1";
    static constexpr const char* KEY_SESSION_LEGTH_TO_INVOKE_BONUS = "sessionLenghtToInvokeBonusMessage";
    static constexpr const char* KEY_IS_PART_OF_BONUS_EXPERIMENT = "isPartOfBonusExperiment";
    static constexpr const char* LOG_PREFIX = "### [FirebaseRemote]: ";

    // A registered default: a text, or (for the bonus-experiment flag) a boolean.
    using DefaultValue = engine::sdk::RemoteDefault;

    // Scene-configured: extra defaults registered at the SDK set-up.
    std::vector<FirebaseRemoteDefaultData> defaultData;
    // Scene-configured: actions run after the fetch when a key has a given text.
    std::vector<OnInitAction> onUpdatedAct;
    // Raised once, on the main thread, after the fetched values are active.
    SdkEvent onUpdated;

    FirebaseRemoteConfigController();
    FirebaseRemoteConfigController(const FirebaseRemoteConfigController& other);

    // The value of `key`: the activated remote value, else the registered default,
    // else `defValue` (only when the SDK does not know the key at all). int and float
    // parse the text (0 when it does not parse); long, double and bool use the SDK's
    // conversions. T is one of std::string, long (64-bit), double, bool, int, float.
    // Any thread.
    template <class T>
    requires(std::is_same_v<T, std::string> || std::is_same_v<T, long> || std::is_same_v<T, double> ||
             std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float>) static T
        GetValue(const std::string& key, T defValue);
    static std::string GetValue(const std::string& key, const char* defValue);

    // Registers a text default; ignored when the key already has one. Any thread,
    // also before the SDK set-up ran.
    void AddDefault(const std::string& key, const std::string& value) override;
    // Runs `action` now when isUpdated, else queues it until the fetched values are in
    // (queued actions run after onUpdated, oldest first). Main thread.
    void ExecuteWhenInited(std::function<void()> action) override;
    // The fetched values have been activated. Set on the SDK's thread; any thread.
    bool isUpdated() const override { return _shared->isUpdated.load(); }
    // IRemoteValues: GetValue of the type.
    bool GetBool(const std::string& key, bool defValue) override;
    int GetInt(const std::string& key, int defValue) override;
    float GetFloat(const std::string& key, float defValue) override;
    std::string GetString(const std::string& key, const std::string& defValue) override;
    // Starts a fetch (cache lifetime 0); its completion runs on the SDK's thread.
    void FetchDataAsync();
    // Diagnostic lines about the current values.
    void DisplayData();
    // A copy of every default registered so far. Any thread.
    std::map<std::string, DefaultValue> defaults() const;

    // Log switch for this component's optional lines (scene-configured; off unless set).
    static void SetLogEnabled(bool enabled) { _isLog.store(enabled); }
    static bool IsLogEnabled() { return _isLog.load(); }

    void OnStart() override;
    void OnDestroy() override;

    // Test support: forgets the registered instance and the log switch.
    static void ResetStatics();

    // State the SDK's thread shares with the component; it outlives the component
    // when a fetch is still running at shutdown.
    struct Shared {
        mutable std::mutex mutex; // guards `defaults` and the SDK's copy of it
        std::map<std::string, DefaultValue> defaults;
        std::vector<FirebaseRemoteDefaultData> defaultData;
        std::atomic<bool> isUpdated{false};
    };

  private:
    static void Log(const std::string& text);
    static void Write(const std::string& text, bool warning);
    static void AddDefault(Shared& shared, const std::string& key, DefaultValue value);
    static void SetUpSdk(const std::shared_ptr<Shared>& shared);
    static void Fetch(const std::shared_ptr<Shared>& shared);
    static void OnFetchCompleted(const std::shared_ptr<Shared>& shared, engine::sdk::AsyncOutcome outcome);
    engine::Task WaitForUpdate();
    void CallOnFetched();

    std::shared_ptr<Shared> _shared;
    std::deque<std::function<void()>> _waitInitTasks;
    std::shared_ptr<SdkEvent::List> _readinessEvent;
    SdkEvent::Handle _readinessHandle = 0;
    static inline std::atomic<bool> _isLog{false};
};

template <>
std::string FirebaseRemoteConfigController::GetValue<std::string>(const std::string& key,
                                                                  std::string defValue);
template <> long FirebaseRemoteConfigController::GetValue<long>(const std::string& key, long defValue);
template <> double FirebaseRemoteConfigController::GetValue<double>(const std::string& key, double defValue);
template <> bool FirebaseRemoteConfigController::GetValue<bool>(const std::string& key, bool defValue);
template <> int FirebaseRemoteConfigController::GetValue<int>(const std::string& key, int defValue);
template <> float FirebaseRemoteConfigController::GetValue<float>(const std::string& key, float defValue);

inline std::string FirebaseRemoteConfigController::GetValue(const std::string& key, const char* defValue) {
    return GetValue<std::string>(key, std::string(defValue ? defValue : ""));
}

inline bool FirebaseRemoteConfigController::GetBool(const std::string& key, bool defValue) {
    return GetValue<bool>(key, defValue);
}
inline int FirebaseRemoteConfigController::GetInt(const std::string& key, int defValue) {
    return GetValue<int>(key, defValue);
}
inline float FirebaseRemoteConfigController::GetFloat(const std::string& key, float defValue) {
    return GetValue<float>(key, defValue);
}
inline std::string FirebaseRemoteConfigController::GetString(const std::string& key,
                                                             const std::string& defValue) {
    return GetValue<std::string>(key, defValue);
}
