#pragma once
// The three links of the chain that starts the ads manager, in order:
//   AdNetworksManagerVpnInitializer   waits for the VPN test (and keeps every ad from
//                                     loading or showing while it has not passed)
//   AdNetworksGDPRInitializer         waits for the advertising consent
//   AdnetworksAppdependentInitializer picks the settings record by the partner
//                                     applications installed, and starts the manager
// Persistent singletons; main thread only.
#include "ads/AdnetworksInitializerBase.h"

#include <functional>
#include <memory>
#include <string>

class IConsentState;
class AdNetworksManager;

class AdNetworksManagerVpnInitializer : public AdnetworksInitializerBase<AdNetworksManagerVpnInitializer> {
  public:
    // Whether the VPN test has passed now (the VPN gate's answer; set by the shell).
    static void SetVpnTest(std::function<bool()> isTestPassed);
    static bool IsVpnTestPassed();

    bool IsAdsAllowedByVpnChecker() const { return IsVpnTestPassed(); }
    void OnVpnTestPass(bool isPassed);
    // The manager whose ads wait for the test (the ads layer builder hands it over).
    void SetManager(AdNetworksManager* manager);

    void AwakeSingleton() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

  protected:
    std::string TypeTargetManager() const override { return "AdNetworksGDPRInitializer"; }

  private:
    bool _isSubscribed = false;
    int _stateHandle = 0;
    engine::Ref<AdNetworksManager> _manager;
};

class AdNetworksGDPRInitializer : public AdnetworksInitializerBase<AdNetworksGDPRInitializer> {
  public:
    void OnGdprConsent(bool isConsent);
    bool isConsent() const { return _isConsent; }

    void Initialize(bool GDPRConsent) override;
    void Initialize(std::shared_ptr<AdNetworks::AdsSettings> settings, bool GDPRConsent) override;

    void OnStart() override;
    void OnDestroy() override;

  protected:
    std::string TypeTargetManager() const override { return "AdnetworksAppdependentInitializer"; }

  private:
    void ForceGetConsent();
    bool _isConsent = false;
    std::uint64_t _handle = 0;
    // The consent state subscribed to (IConsentState::Current() at the start hook).
    IConsentState* _consent = nullptr;
};

// A named settings record; an empty container (no record) means the manager's default.
struct AdnetworksSettingContainer {
    std::string name;
    std::shared_ptr<AdNetworks::AdsSettings> settings;
};

class AdnetworksAppdependentInitializer
    : public AdnetworksInitializerBase<AdnetworksAppdependentInitializer> {
  public:
    static constexpr const char* PACKAGE_PELORA = "com.pelora.app";
    static constexpr const char* PACKAGE_TANDRIL = "com.vantoro.pocketgain";
    static constexpr float CHECK_SECONDS = 5.0f;
    static constexpr const char* LOG_PREFIX = "###AdnetwInitializer: ";

    std::shared_ptr<AdnetworksSettingContainer> _settingsNone, _settingsTandril, _settingsPelora,
        _settingsBoth;

    bool IsNoSettings() const;
    void Restore(std::shared_ptr<AdnetworksSettingContainer> c);
    // The container the installed partner applications call for (may be empty).
    std::shared_ptr<AdnetworksSettingContainer> SettingsToInit() const;

    void Initialize(bool GDPRConsent) override;
    void Initialize(std::shared_ptr<AdNetworks::AdsSettings> settings, bool GDPRConsent) override;

    void AwakeSingleton() override;
    // The manager whose settings record the check compares (handed over by the ads
    // layer builder).
    void SetManager(AdNetworksManager* manager);

    // What the last check said: "", "ok" or "wrong".
    const std::string& checkResult() const { return _checkResult; }
    // The name of the container the request went out with ("" before; "default" for
    // the manager's default record).
    const std::string& chosen() const { return _chosen; }

  protected:
    std::string TypeTargetManager() const override { return "AdNetworksManager"; }

  private:
    void Select(bool GDPRConsent);
    void Check();
    void ScheduleCheck();
    static void LogApp(const std::string& msg);
    std::string _checkResult;
    std::string _chosen;
    engine::Ref<AdNetworksManager> _manager;
};
