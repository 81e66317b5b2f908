#pragma once
// One advertisement slot of the mediation SDK (a banner, an interstitial or a rewarded
// video): its load state machine with retries, the show request with its optional
// wait for loading, and the show and click counters kept in the preference store
// under "c_" + unit + "_" + name + "_" + postfix. The concrete units that talk to the
// SDK are the Max adapters. A unit belongs to the settings record that made it and is
// driven by its owning ads manager, whose timed tasks it uses; the tasks of a unit
// that was disposed (or freed) since do nothing. Main thread only: SDK events reach a
// unit only after the adapter has handed them to the main thread.
#include "core/AdEvent.h"
#include "engine/scene/Ref.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class AdNetworksManager;
class LoadingScreenPopup;

namespace engine {
class PrefsStore;
class Task;
} // namespace engine

namespace AdNetworks {

class AdUnit : public std::enable_shared_from_this<AdUnit> {
  public:
    enum class AdUnitType { none = 0, banner = 1, interstitial = 2, rewarded_video = 3 };
    enum class LoadStatus { none = 0, loading = 1, loaded = 2, showing = 3, failed = 4 };
    static const char* StatusName(LoadStatus status);
    static const char* TypeName(AdUnitType type);

    // The unit's hold on its owning manager.
    struct CallerContainer {
        engine::Ref<AdNetworksManager> caller;
    };

    // Seconds a forced show waits for initialisation and loading (game time).
    static constexpr float _TIME_TO_WAIT = 90.0f;
    static constexpr float RETRY_REFUSED_SECONDS = 2.0f;
    static constexpr float RETRY_FAILED_SECONDS = 5.0f;

    AdUnit() = default;
    AdUnit(const AdUnit&) = delete;
    AdUnit& operator=(const AdUnit&) = delete;
    virtual ~AdUnit() = default;

    // ---- configured with the settings record ----
    std::string _name;
    std::string identifier;
    bool isNotReadyDebug = false;

    AdEvent<> OnClosed;
    AdEvent<> OnShowed;
    AdEvent<LoadStatus> onStatusChanged;
    static inline AdEvent<AdUnitType> OnAdsTypeShowed;

    // ---- operations, in the order of the virtual slots ----
    virtual void CountersReset(bool isTotal);
    virtual void Initialize(bool GDPRConsent, AdNetworksManager* caller);
    virtual void Show();
    virtual void _ShowAds() = 0;
    virtual void _AdsNotShowedHandler() = 0;
    virtual void Show(bool isForced);
    virtual void Dispose();
    virtual void Load();
    virtual void OnLoadingFailed();
    virtual void OnShowFailed();
    virtual void OnLoaded();
    virtual void _OnClosed();
    virtual void _OnAdsShowTrigger();

    bool IsLoaded() const;
    // The stored status, except that `loaded` reads as `loading` while isNotReadyDebug.
    LoadStatus loadStatus() const;
    LoadStatus storedStatus() const { return _loadStatus; }
    void SetLoadStatus(LoadStatus status);
    bool isIdentifierValid() const { return !identifier.empty(); }
    bool isInitialized() const { return _isInitialized; }
    bool isWaitForShowing() const { return _isWaitForShowing; }
    bool GDPRConsent() const { return _gdprConsent; }
    const std::string& unitName() const { return _unitName; }
    AdUnitType unitType() const { return _unitType; }
    // Asks the owning manager's chain of ads-allowed checkers (true without one).
    bool IsAdsAllowed() const;
    bool isCanLoad();
    void RetryLoadAfter();
    // The owning manager's default unit of the same type, or nullptr.
    AdUnit* GetDefaultUnitSameType() const;
    AdNetworksManager* caller() const;

    int counterShow() const { return _counterShow; }
    int counterClick() const { return _counterClick; }
    int counterShowTotal() const;
    int counterClickTotal() const;
    void SetCounterShowTotal(int value);
    void SetCounterClickTotal(int value);
    std::string GetAdUnitPrefsIdentifier(const std::string& postfix) const;
    // counterClick + 1 and the "click" total + 1 (the adapters' click events).
    void CountClick();

    void Log(const std::string& message) const;

  protected:
    // Load() after `seconds` of real time, or when the network is back (checked now,
    // then every 5 s), unless the unit was disposed or freed meanwhile. At most one
    // such load is pending at a time.
    void ScheduleLoad(float seconds);
    void ScheduleLoadOnInternet();
    // A callback for later that reaches this unit only while its current
    // initialisation lasts.
    std::function<void()> Guarded(std::function<void(AdUnit&)> action);
    std::uint64_t generation() const { return _generation; }
    int WriteTotal(const char* postfix, int value, const char* logWord, int runCounter);
    // The owning manager's preference store (the counters and the ads switch), handed
    // over by the first Initialize and kept after Dispose.
    engine::PrefsStore& prefs() const;
    // The owning manager's spinner, or nullptr.
    LoadingScreenPopup* spinner() const;

    std::string _unitName;
    AdUnitType _unitType = AdUnitType::none;
    std::optional<CallerContainer> c;
    engine::PrefsStore* _prefs = nullptr;
    bool _gdprConsent = false;
    bool _isInitialized = false;
    int _counterShow = 0;
    int _counterClick = 0;
    LoadStatus _loadStatus = LoadStatus::none;
    bool _isNeedToShow = false;
    float _timeShowWait = 0;
    bool _isWaitForShowing = false;
    bool _loadScheduled = false;

  private:
    static engine::Task WaitInitAndLoad(std::weak_ptr<AdUnit> unit, std::uint64_t generation, float stamp);
    // Bumped by Initialize and Dispose: pending tasks of an earlier period do nothing.
    std::uint64_t _generation = 0;
};

} // namespace AdNetworks
