#pragma once
// The program's ads layer (data/ads.json over the default settings, built by the
// program's own AdsLayer builder) in a headless engine, over a preference store in a
// temp folder and the mediation SDK stand-in with a test configuration.
#include "TempDir.h"
#include "TestEngine.h"

#include "ads/AdNetworksInitializers.h"
#include "ads/AdNetworksManager.h"
#include "ads/AdNetworksManagerCap.h"
#include "ads/AdsIntervals.h"
#include "ads/AdsSettings.h"
#include "ads/AllInOneMainThreadDispatcher.h"
#include "ads/IntervalsSettings.h"
#include "ads/LoadingScreenPopup.h"
#include "ads/Placements.h"
#include "app/AdsLayer.h"
#include "app/ConsentLayer.h"
#include "app/Settings.h"
#include "consent/GDPRConsent.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/sdk/ads/MaxSdkStandIn.h"
#include "engine/sdk/dialogs/NativeDialogsStandIn.h"
#include "engine/time/Time.h"
#include "prompts/MobileNativePopupsController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ads_test {

using namespace AdNetworks;
using Status = AdUnit::LoadStatus;
using engine::sdk::MaxSdkStandIn;
using engine::sdk::MaxSdkStandInConfig;

inline constexpr const char* BANNER_ID = "zx0banner0000001";
inline constexpr const char* INTER_ID = "zx0inter00000002";
inline constexpr const char* REWARD_ID = "zx0reward0000003";

class AdsFixture : public ::testing::Test {
  public:
    testing_support::TempDir dir;
    std::unique_ptr<engine::PrefsStore> store;
    std::unique_ptr<testing_support::HeadlessEngine> h;
    std::optional<Settings> settings;
    MaxSdkStandInConfig sdkConfig;
    // What an ads-allowed checker of a test answers.
    bool allowed = true;

    void SetUp() override {
        store = std::make_unique<engine::PrefsStore>();
        ASSERT_TRUE(store->Open(dir.path()).ok);
        engine::PrefsStore::SetCurrent(store.get());
        std::string error;
        settings = Settings::Load({}, {}, error);
        ASSERT_TRUE(settings) << error;
        ResetStatics();
        sdkConfig.initSeconds = 0.5;
        sdkConfig.latencySeconds = 0.5;
        sdkConfig.adSeconds = 2;
        sdkConfig.bannerRefreshSeconds = 0;
        sdkConfig.autoClose = true;
        engine::Time::SetTimeScale(1);
    }
    void TearDown() override {
        h.reset();
        engine::sdk::NativeDialogsStandIn::Instance().Reset();
        MaxSdkStandIn::Instance().Reset();
        ResetStatics();
        engine::PrefsStore::SetCurrent(nullptr);
        engine::Time::SetTimeScale(1);
    }
    static void ResetStatics() {
        AdNetworksManager::ResetStatics();
        AdNetworksManagerCap::ResetStatics();
        AdNetworksManagerVpnInitializer::ResetStatics();
        AdNetworksGDPRInitializer::ResetStatics();
        AdnetworksAppdependentInitializer::ResetStatics();
        AdNetworksManagerVpnInitializer::SetVpnTest(nullptr);
        GDPRConsent::ResetStatics();
        AllInOneMainThreadDispatcher::ClearQueue();
        AdsIntervals::ResetStatics();
        Placements::ResetStatics();
        IntervalsSettings::isShowedOnce = false;
        MaxSdkStandIn::Instance().Reset();
    }

    // The shipped configuration (data/ads.json) with the test's SDK configuration.
    AdsLayerConfig ShippedConfig() const {
        return AdsLayerConfig::Load(AdsLayerConfig::DefaultFile(), *settings);
    }

    // A fresh engine with the program's ads layer; the SDK is started as the launch
    // does, and the test runs until the units have started (unless `wait` is off).
    void Launch(AdsLayerConfig config, bool wait = true, uint64_t seed = 3) {
        h.reset();
        engine::EngineConfig cfg;
        cfg.seed = seed;
        h = std::make_unique<testing_support::HeadlessEngine>(cfg);
        MaxSdkStandIn::Instance().Configure(sdkConfig);
        BuildAdsLayer(h->scene(), config, *store);
        // The consent component starts the SDK, as in the program; the initializer
        // chain starts the manager once the consent is known.
        BuildConsentLayer(h->scene(), *settings, *store);
        // The popups the shell's composition hands over.
        h->scene().FindAll<AdNetworksManager>().front()->SetPopups(MobileNativePopupsController::instance());
        h->Frames(1);
        if (wait) WaitInitialised();
    }
    void Launch(bool wait = true) { Launch(ShippedConfig(), wait); }
    void WaitInitialised() {
        for (int i = 0; i < 600 && !manager().isInitialized(); ++i)
            h->Frames(1);
        ASSERT_TRUE(manager().isInitialized());
    }
    // Frames until `pred` holds (at most `seconds`); true when it did.
    template <class P> bool Until(P pred, double seconds = 30) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (pred()) return true;
            h->Frames(1);
        }
        return pred();
    }
    void Seconds(double s) { h->Seconds(s); }

    AdNetworksManager& manager() { return *AdNetworksManager::instanceIfAny(); }
    MaxSdkStandIn& sdk() { return MaxSdkStandIn::Instance(); }
    AdsSettings& record() { return *manager().adUnitsCurrent(); }
    MaxAdsBannerUnit& banner() { return *record()._bannerUnits.adUnit(); }
    MaxAdsInterstitialAdUnit& inter() { return *record()._interstitialUnits.adUnit(); }
    MaxAdsRewardedAdUnit& rewarded() { return *record()._rewardedVideoUnits.adUnit(); }
    bool covered() { return h->engine.foregroundActivity() != nullptr; }
    bool AllLoaded() {
        return manager().isInitialized() && inter().loadStatus() == Status::loaded &&
               rewarded().loadStatus() == Status::loaded && banner().loadStatus() == Status::loaded;
    }
    // Runs until the full-screen ad shows, then until it closed by itself.
    bool PassThroughAd(double seconds = 30) {
        if (!Until([&] { return covered(); }, seconds)) return false;
        return Until([&] { return !covered(); }, seconds);
    }
};

} // namespace ads_test
