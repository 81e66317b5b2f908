#pragma once
// The interval rule of an interstitial unit: a delay since the start and since the
// last full-screen ad, with a separate delay before the first interstitial of a run,
// each optionally taken from the remote configuration ("inter_delay",
// "first_inter_delay" or a custom key). Main thread only.
#include <optional>
#include <string>

namespace AdNetworks {

// One delay with an optional remote override.
class RemoteInterval {
  public:
    RemoteInterval(std::string remoteKeyDefault, bool isRemote, const std::string& remoteKeyCustom,
                   float delaySet);
    float delay = 0;
    bool isRemote = false;
    std::string remoteKeyCustom;
    std::string remote_key_default;

    // The configured delay, or once the remote configuration is fetched and isRemote,
    // the remote number under the current key (the configured delay as its default).
    float Delay() const;
    const std::string& remoteDelayKeyCurrent() const;
};

class IntervalsSetting {
  public:
    static constexpr const char* KEY_REMOTE_INTER_DELAY = "inter_delay";
    static constexpr const char* KEY_REMOTE_INTER_DELAY_FIRST = "first_inter_delay";

    float delayBetweenAds = 0;
    bool isRemote = false;
    std::string remoteKeyCustom;
    float delayFirst = -1;
    bool isRemoteFirst = false;
    std::string remoteKeyFirstCustom;

    float DelayCurrent();
    bool isAllowedToShow();

  private:
    void InitCheck();
    std::optional<RemoteInterval> _intervalNormal, _intervalFirst;
    bool isInited = false;
};

class IntervalsSettings {
  public:
    IntervalsSetting intervals;
    // An interstitial counted as shown during this run (never reset during the run).
    static inline bool isShowedOnce = false;

    float DelayCurrent() { return intervals.DelayCurrent(); }
    bool isAdsAllowed() { return intervals.isAllowedToShow(); }
    IntervalsSetting& GetCurrentRule() { return intervals; }
    void SetAdsShowed();
};

} // namespace AdNetworks
