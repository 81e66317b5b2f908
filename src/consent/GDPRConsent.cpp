/*
 * Obtains the player's consent for ads and analytics and announces it through two events. OnStart
 * starts the ad SDK and waits for its consent state; OnSdkInitialized then submits defaults,
 * replays stored answers or opens the consent page in a web view. The page replies through console
 * messages, which RecieveConsole turns into the same submit calls. Those calls keep the answers
 * for this run, save them when asked and invoke the events. One instance persists across scenes,
 * and its preference store must be handed over before answers are read or saved.
 */
#include "consent/GDPRConsent.h"

#include "ads/IAdnetworksManager.h"
#include "core/Coroutines.h"
#include "core/Handed.h"
#include "engine/Log.h"
#include "engine/net/Network.h"
#include "engine/net/Url.h"
#include "engine/platform/EngineAnalytics.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/runtime/MainThreadQueue.h"
#include "engine/runtime/StateReport.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/sdk/ads/MaxSdk.h"
#include "engine/sdk/webview/WebView.h"

#include <algorithm>
#include <cctype>

namespace {

std::string g_consentServer = "https://consent.zentrix.test/";

const char* TrueFalse(bool v) {
    return v ? "True" : "False";
}

// "true" / "false" after the prefix and every space are removed and the rest is
// lower-cased (white space around it is ignored, as a boolean parse does).
std::optional<bool> ParseFlag(std::string text, const std::string& prefix) {
    // The search resumes at the same position because the erase moves the following text there.
    // The prefix must not be empty, as an empty one would be found there forever.
    for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at))
        text.erase(at, prefix.size());
    // With the prefix "ads=", the text "ads= True" followed by a newline becomes "True" and the
    // newline here, then "true" after lower-casing and trimming. "ads=yes" ends as no value, which
    // callers can tell apart from false.
    std::erase(text, ' ');
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    // base() turns the reverse iterator into the position just after the last character that is
    // not white space. Text of white space alone is already empty by now, so this erases nothing.
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

// A missing key reads as 0 and so as false, as does any number other than 1.
bool StoredTrue(const engine::PrefsStore& prefs, const char* key) {
    return prefs.GetInt(key, 0) == 1;
}

void Store(engine::PrefsStore& prefs, const char* key, bool value) {
    prefs.SetInt(key, value ? 1 : 0);
}

} // namespace

void GDPRConsent::SetConsentServer(std::string baseUrl) {
    g_consentServer = std::move(baseUrl);
}

std::string GDPRConsent::DEFAULT_URL() {
    // The parts are joined without adding a separator, so a replacement server address should end
    // as the default does. It is read each time a page opens, so a change affects later openings
    // only.
    return g_consentServer + PAGE_PATH + engine::Url::Encode(engine::Platform::PackageIdentifier());
}

void GDPRConsent::Log(const std::string& msg) const {
    if (isLog) engine::LogInfo(msg);
}

// ---- life ------------------------------------------------------------------------------

void GDPRConsent::OnCreate() {
    // A second instance removes itself before it sets _registered or takes any handle, so its
    // destruction cannot clear the pointer to the first one.
    if (_instance && _instance != this) {
        gameObject()->SetActive(false);
        gameObject()->scene()->Destroy(gameObject());
        return;
    }
    _instance = this;
    _registered = true;
    gameObject()->scene()->MarkPersistent(gameObject());
    gameObject()->SetName(gameObject()->name() + "_" + std::to_string(gameObject()->instanceId()));
    _webView = gameObject()->GetComponentInChildren<engine::sdk::WebView>(true);
    if (!_webView) {
        engine::LogError(
            "###GDPRConsent: the consent object has no WebView component among its children; quitting");
        engine::Platform::RequestQuit();
        return;
    }
    // The reporter can outlive this object's use, hence the Ref check. Null for ads or analytics
    // means no answer was submitted in this run, which differs from a submitted false.
    _stateHandle = engine::StateReport::Add("consent", [self = engine::Ref<GDPRConsent>(this)](auto& state) {
        if (!self) return;
        nlohmann::ordered_json c;
        c["dialogState"] = self->_dialogState.empty() ? nlohmann::ordered_json()
                                                      : nlohmann::ordered_json(self->_dialogState);
        c["ads"] = self->_adsSet ? nlohmann::ordered_json(self->_ads) : nlohmann::ordered_json();
        c["analytics"] =
            self->_analyticsSet ? nlohmann::ordered_json(self->_analytics) : nlohmann::ordered_json();
        auto* view = self->_webView.Get();
        const bool open = view && view->gameObject()->activeInHierarchy();
        c["page"] = open ? engine::sdk::WebView::StatusName(view->status()) : "closed";
        c["saved"] = self->isGDPRSaved();
        state["consent"] = std::move(c);
    });
}

// The flag is lowered first because unsubscribing does not withdraw calls already posted to the
// main thread; those look at _alive before touching the object.
void GDPRConsent::OnDestroy() {
    *_alive = false;
    if (_sdkHandle) engine::sdk::MaxSdk().Callbacks().OnSdkInitializedEvent.Unsubscribe(_sdkHandle);
    _sdkHandle = 0;
    if (_consoleHandle && _webView) _webView->UnsubscribeConsole(_consoleHandle);
    if (_stateHandle) engine::StateReport::Remove(_stateHandle);
    _stateHandle = 0;
    if (_registered && _instance == this) _instance = nullptr;
}

void GDPRConsent::OnStart() {
    Log("###GET Consent");
    IAdnetworksManager::StartSdk();
    // The SDK raises it on its own thread.
    std::weak_ptr<bool> alive = _alive;
    engine::Ref<GDPRConsent> self(this);
    _sdkHandle = engine::sdk::MaxSdk().Callbacks().OnSdkInitializedEvent.Subscribe(
        [alive, self](const engine::sdk::SdkConfiguration& c) {
            // The state is copied because the posted call runs later, when the SDK's configuration
            // reference may no longer be valid. The object itself is checked and used on the main
            // thread, not here.
            const std::string state = c.consentDialogState;
            engine::PostToMainThread([alive, self, state] {
                if (auto a = alive.lock(); a && *a && self) self->OnSdkInitialized(state);
            });
        });
}

void GDPRConsent::OnSdkInitialized(const std::string& consentDialogState) {
    Log("###MaxSdkInitialized - Get consent...");
    _dialogState = consentDialogState;
    if (consentDialogState == "applies") {
        Log("###Show Consent");
        ShowUserConsentCheck();
        return;
    }
    Log(consentDialogState == "doesNotApply" ? "###No need to show consent"
                                             : "###Consent state is unknown - check next time");
    // Every state but "applies" submits true for both without saving, so stored answers stay as
    // they are and the next run decides afresh.
    submitUserConsentAnalytics(true, false);
    submitUserConsentAds(true, false);
}

// ---- stored answers --------------------------------------------------------------------

engine::PrefsStore& GDPRConsent::prefs() const {
    return core::Handed(_prefs, "GDPRConsent", "preference store");
}

bool GDPRConsent::isGDPRSaved() const {
    return StoredTrue(prefs(), KEY_SAVED);
}
bool GDPRConsent::isAnalyticsEnabledLastTime() const {
    return StoredTrue(prefs(), KEY_ANALYTICS);
}
void GDPRConsent::SetAnalyticsEnabledLastTime(bool value) {
    // Changes the value without calling Save; the submit methods do that once their values are
    // written.
    Store(prefs(), KEY_ANALYTICS, value);
}
bool GDPRConsent::isAdsEnabledLastTime() const {
    return StoredTrue(prefs(), KEY_ADS);
}
void GDPRConsent::SetAdsEnabledLastTime(bool value) {
    Store(prefs(), KEY_ADS, value);
}

void GDPRConsent::ShowUserConsentCheck() {
    if (isGDPRSaved()) {
        // Stored answers go through the ordinary submit path, so listeners need not know whether
        // the page was shown. Saving again writes back the same values.
        submitUserConsentAnalytics(isAnalyticsEnabledLastTime(), true);
        submitUserConsentAds(isAdsEnabledLastTime(), true);
        return;
    }
    GetConsentTry();
}

// ---- the page --------------------------------------------------------------------------

bool GDPRConsent::isInternetConnectionAvailable() const {
    return engine::Network::IsReachable();
}

void GDPRConsent::WaitInternetConnection(std::function<void()> action) {
    StartTask(InternetWait(std::move(action)));
}

// Tests before the first wait, so `action` runs without delay when the network is already there.
// The function is taken by value so that it lives in the coroutine across the waits.
engine::Task GDPRConsent::InternetWait(std::function<void()> action) {
    Log("###GDPRConsent: Start waiting for internet connection");
    while (!isInternetConnectionAvailable()) {
        Log("###GDPRConsent: Check internet connection...");
        co_await engine::Wait(INTERNET_CHECK_SECONDS);
    }
    Log("###GDPRConsent: Internet connection wait - OK!");
    if (action) action();
}

void GDPRConsent::GetConsentTry() {
    if (isInternetConnectionAvailable()) {
        StartWebBrowser();
        return;
    }
    engine::Ref<GDPRConsent> self(this);
    // Returns to GetConsentTry instead of opening the page directly, so the connection is tested
    // once more and a renewed loss leads to another wait.
    WaitInternetConnection([self] {
        if (self) self->GetConsentTry();
    });
}

void GDPRConsent::StartWebBrowser() {
    StartTask(OpenPage());
}

engine::Task GDPRConsent::OpenPage() {
    // A local Ref is tested again after each frame because the view can be destroyed while this
    // task waits.
    engine::Ref<engine::sdk::WebView> view = _webView;
    if (!view) co_return;
    const std::string url = DEFAULT_URL();
    view->initialUrl = url;
    // The parent is activated too, since an active child under an inactive parent would still not
    // be active in the scene.
    if (auto* parent = view->gameObject()->parent()) parent->SetActive(true);
    view->gameObject()->SetActive(true);
    while (view && !view->isInitialized())
        co_await engine::NextFrame();
    if (!view) co_return;
    view->Load(url);
    // DisposeBrowser keeps the subscription, so opening the page again must not add another;
    // otherwise each message would be handled twice.
    if (!_consoleHandle) {
        engine::Ref<GDPRConsent> self(this);
        _consoleHandle = view->SubscribeConsole([self](const std::string& message) {
            if (self) self->RecieveConsole(message);
        });
    }
}

void GDPRConsent::DisposeBrowser() {
    Log("####DISPOSING");
    if (auto* view = _webView.Get()) view->gameObject()->SetActive(false);
}

void GDPRConsent::RecieveConsole(const std::string& message) {
    Log("####CONSOLE_SAY:" + message);
    if (message.find(FLAG_ANALYTICS) != std::string::npos) {
        auto value = ParseFlag(message, FLAG_ANALYTICS);
        // An unreadable value counts as a refusal for this run but is not saved. Each message
        // should carry one flag, since ParseFlag strips only the prefix it is given and the other
        // would make the value unreadable.
        submitUserConsentAnalytics(value.value_or(false), value.has_value());
        isRecievedConsoleAlanytics = true;
    }
    if (message.find(FLAG_ADS) != std::string::npos) {
        auto value = ParseFlag(message, FLAG_ADS);
        submitUserConsentAds(value.value_or(false), value.has_value());
        isRecievedConsoleAds = true;
    }
    // The two answers may arrive in either order; the page closes once both have been seen,
    // readable or not.
    if (isRecievedConsoleAlanytics && isRecievedConsoleAds) DisposeBrowser();
}

// ---- answers ---------------------------------------------------------------------------

void GDPRConsent::submitUserConsentAnalytics(bool value, bool isSave) {
    Log(std::string("###GDPRConsent: submitUserConsentAnalytics called with value:") + TrueFalse(value));
    if (isSave) {
        SetAnalyticsEnabledLastTime(value);
        prefs().Save();
    }
    // Set before the event so that a listener calling GetConsent from its handler already finds
    // this answer.
    _analyticsSet = true;
    _analytics = value;
    OnAnalyticsConsent.Invoke(value);
    engine::EngineAnalytics::SetDeviceStatsEnabled(value);
    engine::EngineAnalytics::SetEnabled(value);
}

void GDPRConsent::submitUserConsentAds(bool value, bool isSave) {
    Log(std::string("###GDPRConsent: submitUserConsentAds called with value:") + TrueFalse(value));
    _adsSet = true;
    _ads = value;
    if (isSave) {
        SetAdsEnabledLastTime(value);
        // KEY_SAVED is written with the ads answer alone. An analytics answer by itself therefore
        // leaves isGDPRSaved false, and the page is shown again next time consent applies.
        Store(prefs(), KEY_SAVED, true);
        prefs().Save();
    }
    Log("###GDPRConsent: INVOKE onAdsConsent");
    OnAdsConsent.Invoke(value);
}

void GDPRConsent::GetConsent() {
    // Both answers are needed before anything is sent. The events reach all their listeners, not
    // just the caller, so they must cope with hearing the same answer again.
    if (_adsSet && _analyticsSet) {
        OnAdsConsent.Invoke(_ads);
        OnAnalyticsConsent.Invoke(_analytics);
        return;
    }
    engine::Ref<GDPRConsent> self(this);
    // Tries again after each delay until both answers exist; the Ref ends the chain once the
    // object is gone.
    Coroutines::ActionDelayed(
        [self] {
            if (self) self->GetConsent();
        },
        GET_CONSENT_RETRY_SECONDS);
}
