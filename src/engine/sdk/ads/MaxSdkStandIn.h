#pragma once
// Our ad mediation SDK. It behaves like the real one, steered by its configuration
// (settings standins.ads.*) and a random source seeded with the engine's seed:
// - initialisation completes after `initSeconds`;
// - a load request completes after `latencySeconds`: it fails at `loadFailureRate`
//   (a network error), else it is filled at `fillRate` (else "no fill");
// - a created banner loads by itself and, while it exists, loads again every
//   `bannerRefreshSeconds` (0: never); a shown banner is a 320 × 50 dp test strip at
//   its position;
// - a full-screen ad (interstitial or rewarded) is a test ad card drawn over the
//   whole window (a foreground activity: the game gets the pause and focus-lost calls
//   and does not advance), with its kind, a countdown of `adSeconds`, a click area
//   (`Ad/Click`) and, once the countdown ended, a close button (`Ad/Close`). A
//   rewarded ad grants its reward when its countdown completes, as `rewardOutcome`
//   says. With `autoClose` the ad closes by itself when its countdown ended. A show
//   fails to display at `showFailureRate`, or when the unit has no loaded ad.
// Every event is raised on the stand-in's own thread (a StandInThread: it keeps time
// with the engine's real-time clock, so an event due at a frame is raised, and has
// been handed on, before that frame's components run). A new engine starts the
// stand-in afresh. Requests are main thread only.
#include "engine/runtime/Engine.h"
#include "engine/runtime/StandInThread.h"
#include "engine/scene/Ref.h"
#include "engine/sdk/ads/MaxSdk.h"

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string_view>

namespace engine {
class SceneObject;
namespace ui {
class Text;
}
} // namespace engine

namespace engine::sdk {

enum class RewardOutcome { granted, notGranted, rewardBeforeDisplay, displayFailure };
const char* RewardOutcomeName(RewardOutcome outcome);
std::optional<RewardOutcome> ParseRewardOutcome(std::string_view name);

struct MaxSdkStandInConfig {
    double initSeconds = 0.5;
    double fillRate = 1;
    double latencySeconds = 1;
    double loadFailureRate = 0;
    double showFailureRate = 0;
    RewardOutcome rewardOutcome = RewardOutcome::granted;
    double bannerRefreshSeconds = 30;
    double adSeconds = 5;
    bool autoClose = false;
    std::string consentDialogState = "doesNotApply";
};

class MaxSdkStandIn : public IMaxSdk, private ForegroundActivity {
  public:
    // Sort orders of the drawn ads (dialogs sit at 40000 and up).
    static constexpr int BANNER_SORT_ORDER = 30000;
    static constexpr int FULLSCREEN_SORT_ORDER = 50000;
    static constexpr int DEBUGGER_SORT_ORDER = 50100;
    static constexpr float BANNER_WIDTH_DP = 320;
    static constexpr float BANNER_HEIGHT_DP = 50;

    // The one stand-in; the first call registers its frame tick.
    static MaxSdkStandIn& Instance();

    // Applies to requests made afterwards.
    void Configure(const MaxSdkStandInConfig& config);
    const MaxSdkStandInConfig& config() const { return _config; }

    bool IsInitialized() const override;
    void InitializeSdk() override;
    void SetHasUserConsent(bool consent) override;
    void ShowMediationDebugger() override;
    void CreateBanner(const std::string& id, BannerPosition position) override;
    void SetBannerWidth(const std::string& id, float widthDp) override;
    void SetBannerPlacement(const std::string& id, const std::string& placement) override;
    void ShowBanner(const std::string& id) override;
    void HideBanner(const std::string& id) override;
    void DestroyBanner(const std::string& id) override;
    void LoadInterstitial(const std::string& id) override;
    void ShowInterstitial(const std::string& id, const std::string& placement) override;
    void LoadRewardedAd(const std::string& id) override;
    void ShowRewardedAd(const std::string& id, const std::string& placement) override;
    MaxSdkCallbacks& Callbacks() override { return _callbacks; }

    // ---- control interface (tests, tools; game code never calls it) ----
    // Forgets every ad, banner, job and subscriber; the SDK is not initialised.
    void Reset();
    // Runs `job` on the stand-in's thread at the next frame.
    void PostOnSdkThread(std::function<void()> job);
    // True when called on the stand-in's thread.
    bool OnSdkThread() const;
    // Load requests (interstitial and rewarded loads, banner creations) per identifier.
    int loadRequests(const std::string& id) const;
    bool hasUserConsent() const;
    // The full-screen ad on screen: "interstitial" or "rewarded", or "".
    std::string showingKind() const;
    std::string showingIdentifier() const;
    // Seconds left on the shown ad's countdown (0 when it ended or none shows).
    double countdownLeft() const;
    // Identifier of the banner on screen, or "".
    std::string bannerShowing() const;
    // Presses the shown ad's close button (false when none or still counting down).
    bool Close();
    // Closes the shown ad at once, countdown or not (a player backing out).
    bool CloseNow();
    // A tap on the shown ad (clicked event).
    bool Click();
    // While set, a full-screen show request is only counted: nothing is drawn and no
    // event follows, so that a test can raise the events itself.
    void ScriptShows(bool scripted) { _scriptShows = scripted; }
    int showRequests() const { return _showRequests; }
    // Stops the thread (end of the program).
    void Shutdown();

  private:
    enum class Kind { banner, interstitial, rewarded };
    enum class AdState { none, loading, loaded, showing, failed };
    struct Ad {
        Kind kind = Kind::interstitial;
        AdState state = AdState::none;
        int requests = 0;
        std::uint64_t generation = 0; // bumped when a banner is destroyed
        BannerPosition position = BannerPosition::BottomCenter;
        bool bannerVisible = false;
        std::string placement;
    };
    struct FullScreen {
        Kind kind = Kind::interstitial;
        std::string id;
        double left = 0;
        bool ended = false;
        bool rewardGranted = false;
        Ref<SceneObject> root;
        Ref<ui::Text> countdown;
        Ref<ui::Text> hint;
        Ref<SceneObject> close;
    };
    void ShowCountdown(FullScreen& fs);

    MaxSdkStandIn();
    ~MaxSdkStandIn() override;
    void Step(float realStep) override;
    void CheckEngine();
    // Main thread: the engine changed (or Reset) — start afresh.
    void Restart();
    void Post(double delaySeconds, std::function<void()> job);
    double Roll();
    void RequestLoad(Kind kind, const std::string& id);
    void ShowFullScreen(Kind kind, const std::string& id, const std::string& placement);
    void EndFullScreen(bool clicked);
    struct BannerRates {
        double fillRate, loadFailureRate, refreshSeconds;
    };
    void ScheduleBannerLoad(const std::string& id, std::uint64_t generation, double delay);
    void BannerLoadJob(const std::string& id, std::uint64_t generation, BannerRates rates);
    void UpdateBannerView();
    static std::string KindName(Kind kind);
    static const char* StateName(AdState state);
    std::string DebuggerText() const;

    MaxSdkStandInConfig _config;
    MaxSdkCallbacks _callbacks;
    mutable std::mutex _mutex; // guards _ads, _initialized, _initRequested, _consent
    std::map<std::string, Ad> _ads;
    bool _initialized = false, _initRequested = false, _consent = false;
    std::mt19937_64 _workerRandom; // the stand-in's thread only
    // Main thread only:
    std::mt19937_64 _random;
    std::uint64_t _engineGeneration = ~std::uint64_t{0};
    std::optional<FullScreen> _fullScreen;
    bool _scriptShows = false;
    int _showRequests = 0;
    // Last: stopped first, before the state its jobs use goes.
    StandInThread _thread;
    Ref<SceneObject> _bannerView;
    std::string _bannerViewId;
    Ref<SceneObject> _debuggerView;
    Ref<ui::Text> _debuggerText;
    friend class MaxDebuggerView;
    friend class MaxBannerView;
};

} // namespace engine::sdk
