#pragma once
// The player's two privacy answers: personalised advertising and analytics.
//
// Before its first frame it starts the mediation SDK through the ads port; the
// SDK's initialised event decides whether to ask: where consent does not apply (or the
// SDK cannot tell) both answers are yes without asking; where it applies, answers saved
// on an earlier run are used, else the consent page opens in the web view below this
// object once the network is reachable (polled every 5 s), and the page's console lines
// "analyticsFlag:" / "advertisementFlag:" + true or false give the answers.
// The answers go out through OnAnalyticsConsent and OnAdsConsent; the analytics answer
// also switches the engine's own usage analytics. Stored under "_isConsentSaved",
// "_isAnalyticsEnabledLastTime" and "_isAdsEnabledLastTime" (1 or 0, no prefix).
// The first one created is `instance()` and persists; a later one destroys its object.
// Main thread only (the SDK's event is handed over to it).
#include "consent/IConsentState.h"
#include "core/AdEvent.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/tasks/Task.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {
class PrefsStore;
}
namespace engine::sdk {
class WebView;
}

class GDPRConsent : public engine::ComponentT<GDPRConsent>, public IConsentState {
  public:
    static constexpr const char* KEY_SAVED = "_isConsentSaved";
    static constexpr const char* KEY_ANALYTICS = "_isAnalyticsEnabledLastTime";
    static constexpr const char* KEY_ADS = "_isAdsEnabledLastTime";
    static constexpr const char* PAGE_PATH = "gdpr_consent_games_2/gdpr_consent_games.html?package_name=";
    static constexpr const char* FLAG_ANALYTICS = "analyticsFlag:";
    static constexpr const char* FLAG_ADS = "advertisementFlag:";
    static constexpr float INTERNET_CHECK_SECONDS = 5.0f;
    static constexpr float GET_CONSENT_RETRY_SECONDS = 0.3f;

    static GDPRConsent* instance() { return _instance; }

    // The consent server's base address (ends in "/"); from the settings (urls.consent).
    static void SetConsentServer(std::string baseUrl);
    // The page address: base + PAGE_PATH + the package identifier (percent-encoded).
    static std::string DEFAULT_URL();

    bool isLog = true;

    // The store of the answers given (handed over by the consent layer's builder;
    // required, and it outlives the component).
    void SetPrefs(engine::PrefsStore& prefs) { _prefs = &prefs; }

    AdNetworks::AdEvent<bool> OnAdsConsent;
    AdNetworks::AdEvent<bool> OnAnalyticsConsent;

    bool _isConsentAdsSet() const { return _adsSet; }
    bool _isConsentAds() const { return _ads; }
    bool _isConsentAnalyticsSet() const { return _analyticsSet; }
    bool _isConsentAnalytics() const { return _analytics; }
    bool isRecievedConsoleAlanytics = false;
    bool isRecievedConsoleAds = false;

    // Raises both events again once both answers are known (polls every 0.3 s).
    void GetConsent();
    bool isAnalyticsEnabledLastTime() const;
    void SetAnalyticsEnabledLastTime(bool value);
    bool isAdsEnabledLastTime() const;
    void SetAdsEnabledLastTime(bool value);
    void WaitInternetConnection(std::function<void()> action);
    bool isInternetConnectionAvailable() const;

    // The console messages of the page.
    void RecieveConsole(const std::string& message);
    void submitUserConsentAnalytics(bool value, bool isSave);
    void submitUserConsentAds(bool value, bool isSave);

    // ---- IConsentState ----
    bool isDecided() const override { return _adsSet && _analyticsSet; }
    bool isAdsConsentSet() const override { return _adsSet; }
    bool isAnalyticsConsentSet() const override { return _analyticsSet; }
    bool isAdsConsentGiven() const override { return _ads; }
    bool isAnalyticsConsentGiven() const override { return _analytics; }
    AdNetworks::AdEvent<bool>& adsConsentEvent() override { return OnAdsConsent; }
    AdNetworks::AdEvent<bool>& analyticsConsentEvent() override { return OnAnalyticsConsent; }
    void RequestAnswers() override { GetConsent(); }

    engine::sdk::WebView* webView() const { return _webView.Get(); }
    // What the SDK's initialised event said: "applies", "doesNotApply", "unknown", or ""
    // before it came.
    const std::string& dialogState() const { return _dialogState; }

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    // Test support: forgets the registered instance.
    static void ResetStatics() { _instance = nullptr; }

  private:
    void Log(const std::string& msg) const;
    void OnSdkInitialized(const std::string& consentDialogState);
    void ShowUserConsentCheck();
    void GetConsentTry();
    void StartWebBrowser();
    void DisposeBrowser();
    bool isGDPRSaved() const;
    engine::Task InternetWait(std::function<void()> action);
    engine::Task OpenPage();

    engine::PrefsStore& prefs() const;

    static inline GDPRConsent* _instance = nullptr;
    engine::PrefsStore* _prefs = nullptr;
    bool _adsSet = false, _ads = false, _analyticsSet = false, _analytics = false;
    bool _registered = false;
    std::string _dialogState;
    engine::Ref<engine::sdk::WebView> _webView;
    int _consoleHandle = 0;
    std::uint64_t _sdkHandle = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    int _stateHandle = 0;
};
