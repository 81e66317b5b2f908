/*
 * Holds back the request that starts the ads until its conditions are met, then sends it on with
 * the settings record that fits the device. The VPN link polls its test, the consent link listens
 * for an answer, and both call ConditionsMet once they are satisfied. The last link has no
 * condition: it picks a record, passes it to the manager and later compares the manager's current
 * record with the one expected. The managers must be handed over through SetManager, for the VPN
 * link before OnStart runs.
 */
#include "ads/AdNetworksInitializers.h"

#include "ads/AdsSettings.h"
#include "consent/IConsentState.h"
#include "core/Coroutines.h"
#include "engine/platform/Platform.h"
#include "engine/runtime/StateReport.h"

// ---- the VPN link ----------------------------------------------------------------------

namespace {
// Shared by the whole process and not tied to a link's life, so the test can be set and asked
// while no VPN link exists.
std::function<bool()> g_vpnTest;
} // namespace

void AdNetworksManagerVpnInitializer::SetVpnTest(std::function<bool()> isTestPassed) {
    g_vpnTest = std::move(isTestPassed);
}

bool AdNetworksManagerVpnInitializer::IsVpnTestPassed() {
    // With no test set the answer is true, so the chain is not held up where nobody supplies one.
    return g_vpnTest ? g_vpnTest() : true;
}

// The `chain` state key: each link's state, the record chosen and the check's answer.
void AdNetworksManagerVpnInitializer::AwakeSingleton() {
    AdnetworksInitializerBase::AwakeSingleton();
    _stateHandle = engine::StateReport::Add("chain", [](nlohmann::ordered_json& state) {
        nlohmann::ordered_json chain;
        auto link = [](auto* l) {
            // A link that does not exist is reported as JSON null, as are a record not yet chosen
            // and a check not yet made.
            return l ? nlohmann::ordered_json(l->linkState()) : nlohmann::ordered_json();
        };
        chain["vpnTestPassed"] = IsVpnTestPassed();
        chain["vpn"] = link(AdNetworksManagerVpnInitializer::instanceIfAny());
        chain["gdpr"] = link(AdNetworksGDPRInitializer::instanceIfAny());
        auto* app = AdnetworksAppdependentInitializer::instanceIfAny();
        chain["appDependent"] = link(app);
        chain["settings"] =
            app && !app->chosen().empty() ? nlohmann::ordered_json(app->chosen()) : nlohmann::ordered_json();
        chain["check"] = app && !app->checkResult().empty() ? nlohmann::ordered_json(app->checkResult())
                                                            : nlohmann::ordered_json();
        state["chain"] = std::move(chain);
    });
}

void AdNetworksManagerVpnInitializer::OnDestroy() {
    if (_stateHandle) engine::StateReport::Remove(_stateHandle);
    _stateHandle = 0;
    AdnetworksInitializerBase::OnDestroy();
}

void AdNetworksManagerVpnInitializer::SetManager(AdNetworksManager* manager) {
    _manager = engine::Ref<AdNetworksManager>(manager);
}

void AdNetworksManagerVpnInitializer::OnStart() {
    _isSubscribed = true;
    // The manager may keep the checker longer than this link lives, so the lambda tests the
    // reference and falls back to the static test once the link is gone.
    engine::Ref<AdNetworksManagerVpnInitializer> self(this);
    if (auto* manager = _manager.Get())
        manager->AddAdsAllowChecker(
            [self] { return self ? self->IsAdsAllowedByVpnChecker() : IsVpnTestPassed(); });
    // _isSubscribed must already be true here, because OnVpnTestPass ignores a pass while it is
    // false.
    if (IsVpnTestPassed()) OnVpnTestPass(true);
}

// The test's result is watched every frame until it passed once.
void AdNetworksManagerVpnInitializer::OnFrame() {
    if (_isSubscribed && IsVpnTestPassed()) OnVpnTestPass(true);
}

void AdNetworksManagerVpnInitializer::OnVpnTestPass(bool isPassed) {
    if (!isPassed || !_isSubscribed) return;
    Log("Test Passed - INIT NEXT");
    // Cleared before ConditionsMet so that a further pass, from OnFrame or from outside, returns
    // at the guard above and the request goes on once.
    _isSubscribed = false;
    ConditionsMet();
}

// ---- the consent link ------------------------------------------------------------------

void AdNetworksGDPRInitializer::OnStart() {
    IConsentState* consent = IConsentState::Current();
    if (!consent) return;
    engine::Ref<AdNetworksGDPRInitializer> self(this);
    _consent = consent;
    _handle = consent->adsConsentEvent().Subscribe([self](bool value) {
        if (self) self->OnGdprConsent(value);
    });
    // An answer given before the subscription would not raise the event for this link, so it is
    // fed through the same handler. Subscribing first leaves no gap between the two.
    if (consent->isAdsConsentSet()) OnGdprConsent(consent->isAdsConsentGiven());
}

void AdNetworksGDPRInitializer::OnDestroy() {
    // Only while the consent state it subscribed to is still the one in force (a test's
    // may have gone).
    if (auto* consent = IConsentState::Current(); consent && consent == _consent && _handle)
        consent->adsConsentEvent().Unsubscribe(_handle);
    // The stored pointer is compared but not dereferenced, so it may refer to a consent state that
    // no longer exists.
    _handle = 0;
    _consent = nullptr;
    AdnetworksInitializerBase::OnDestroy();
}

void AdNetworksGDPRInitializer::OnGdprConsent(bool isConsent) {
    Log(std::string("OnGdprConsent ") + (isConsent ? "True" : "False"));
    // A refusal is an answer too: false followed by true opens the link on the false and leaves
    // _isConsent true.
    _isConsent = isConsent;
    // Only the first answer lets a request through; later ones update the value.
    if (!_isConditionsMet) ConditionsMet();
}

void AdNetworksGDPRInitializer::ForceGetConsent() {
    if (_isConditionsMet) return;
    Log("###Force get gdpr");
    if (auto* consent = IConsentState::Current()) consent->RequestAnswers();
}

// The caller's consent argument is ignored in both overloads; this link is the source of that
// value. The answers are requested first, so one that arrives during the request is already in
// _isConsent when it is passed to the base. Until an answer comes the value is false.
void AdNetworksGDPRInitializer::Initialize(bool) {
    ForceGetConsent();
    AdnetworksInitializerBase::Initialize(_isConsent);
}

void AdNetworksGDPRInitializer::Initialize(std::shared_ptr<AdNetworks::AdsSettings> settings, bool) {
    ForceGetConsent();
    AdnetworksInitializerBase::Initialize(std::move(settings), _isConsent);
}

// ---- the app-dependent link ------------------------------------------------------------

void AdnetworksAppdependentInitializer::LogApp(const std::string& msg) {
    engine::LogInfo(LOG_PREFIX + msg);
}

void AdnetworksAppdependentInitializer::AwakeSingleton() {
    AdnetworksInitializerBase::AwakeSingleton();
    ConditionsMet(); // no condition of its own
}

bool AdnetworksAppdependentInitializer::IsNoSettings() const {
    // A container without a record counts as empty, the same test Select uses to fall back to the
    // default.
    auto empty = [](const std::shared_ptr<AdnetworksSettingContainer>& c) { return !c || !c->settings; };
    return empty(_settingsNone) && empty(_settingsTandril) && empty(_settingsPelora) && empty(_settingsBoth);
}

void AdnetworksAppdependentInitializer::Restore(std::shared_ptr<AdnetworksSettingContainer> c) {
    // Both slots share one container, so a change made through one is seen through the other. The
    // remaining two slots keep what they had.
    _settingsPelora = c;
    _settingsBoth = std::move(c);
}

std::shared_ptr<AdnetworksSettingContainer> AdnetworksAppdependentInitializer::SettingsToInit() const {
    const bool tandril = engine::Platform::IsInstalled(PACKAGE_TANDRIL);
    const bool pelora = engine::Platform::IsInstalled(PACKAGE_PELORA);
    // The case of both packages must come first, since either single test below would also match
    // it.
    if (tandril && pelora) return _settingsBoth;
    if (tandril) return _settingsTandril;
    if (pelora) return _settingsPelora;
    return _settingsNone;
}

void AdnetworksAppdependentInitializer::Initialize(bool GDPRConsent) {
    _isInitializeReady = true;
    Select(GDPRConsent);
}

// The record passed in is ignored, because choosing the record is this link's task; the consent
// value is used as given.
void AdnetworksAppdependentInitializer::Initialize(std::shared_ptr<AdNetworks::AdsSettings>,
                                                   bool GDPRConsent) {
    _isInitializeReady = true;
    Select(GDPRConsent);
}

void AdnetworksAppdependentInitializer::Select(bool GDPRConsent) {
    if (_isInitializedAlready) {
        Log("cond: True initedAlre: True");
        return;
    }
    // Set before the request goes out, so the choice is made once. Later requests end at the guard
    // above, even if they carry a different consent value.
    _isInitializedAlready = true;
    auto container = SettingsToInit();
    IAdnetworksInitializer* next = ad();
    if (!container || !container->settings) {
        _chosen = "default";
        LogApp("Init with default settings");
        // The overload without a record leaves the choice to the manager, which takes its
        // settingsDefault.
        next->Initialize(GDPRConsent);
    } else {
        _chosen = container->name;
        LogApp("Init with " + container->name);
        next->Initialize(container->settings, GDPRConsent);
    }
    ScheduleCheck();
}

void AdnetworksAppdependentInitializer::ScheduleCheck() {
    // The delayed action is not bound to this object's life, so it goes through a reference that
    // is tested before use.
    engine::Ref<AdnetworksAppdependentInitializer> self(this);
    Coroutines::ActionDelayed(
        [self] {
            if (self) self->Check();
        },
        CHECK_SECONDS);
}

void AdnetworksAppdependentInitializer::SetManager(AdNetworksManager* manager) {
    _manager = engine::Ref<AdNetworksManager>(manager);
}

void AdnetworksAppdependentInitializer::Check() {
    AdNetworksManager* manager = _manager.Get();
    if (!manager || !manager->isInitialized()) {
        // Without an initialised manager there is nothing to compare, so the check is repeated
        // after another 5 s until there is.
        ScheduleCheck();
        return;
    }
    // The expected record is worked out again from the packages installed now. If one was
    // installed after Select ran, the expected record can differ from the chosen one and the
    // result is "wrong".
    auto container = SettingsToInit();
    auto expected = container && container->settings ? container->settings : manager->SettingsDefault();
    // This compares which record object is in use, not its contents; an equal copy would not
    // match.
    if (manager->adUnitsCurrent() == expected) {
        LogApp("check OK");
        _checkResult = "ok";
    } else {
        engine::LogError(std::string(LOG_PREFIX) + "ADNETWORKS INITED WITH WRONG SETTINGS");
        _checkResult = "wrong";
    }
}
