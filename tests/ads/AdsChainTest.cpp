// The initializer chain: nothing loads before the VPN test passed and the advertising
// consent is known; the settings record by the partner apps installed; the check.
#include "ads/AdsFixture.h"

#include "engine/platform/Platform.h"
#include "engine/sdk/webview/WebView.h"

namespace ads_test {
namespace {

class AdsChainTest : public AdsFixture {
  protected:
    bool vpnPassed = true;

    void SetUp() override {
        AdsFixture::SetUp();
        AdNetworksManagerVpnInitializer::SetVpnTest([this] { return vpnPassed; });
        packageIdentifier = engine::Platform::PackageIdentifier();
    }
    void TearDown() override {
        AdsFixture::TearDown();
        Installed({});
        engine::sdk::WebView::Configure({});
    }
    void Installed(std::vector<std::string> packages) {
        engine::PlatformConfig config;
        config.packageIdentifier = packageIdentifier;
        config.installedPackages = std::move(packages);
        engine::Platform::Configure(config);
    }
    // The SDK's load requests of the three shipped units so far.
    int Loads() {
        return sdk().loadRequests(BANNER_ID) + sdk().loadRequests(INTER_ID) + sdk().loadRequests(REWARD_ID);
    }
    AdnetworksAppdependentInitializer& app() { return *AdnetworksAppdependentInitializer::instanceIfAny(); }
    std::string packageIdentifier;
};

TEST_F(AdsChainTest, NothingLoadsBeforeTheVpnTestPassedThenTheRequestRunsDownTheChainAtOnce) {
    testing_support::LogCapture log;
    vpnPassed = false;
    Launch(ShippedConfig(), false); // consent does not apply: known within a second
    h->Seconds(10);
    ASSERT_TRUE(GDPRConsent::instance()->isDecided());
    EXPECT_EQ(Loads(), 0);
    EXPECT_FALSE(manager().isInitialized());
    EXPECT_FALSE(manager().IsAdsAllowed()) << "the VPN link's checker";
    EXPECT_STREQ(AdNetworksManagerVpnInitializer::instanceIfAny()->linkState(), "waiting");
    EXPECT_STREQ(AdNetworksGDPRInitializer::instanceIfAny()->linkState(), "ready");

    vpnPassed = true;
    h->Frames(1);
    EXPECT_STREQ(AdNetworksManagerVpnInitializer::instanceIfAny()->linkState(), "passedOn");
    EXPECT_STREQ(AdNetworksGDPRInitializer::instanceIfAny()->linkState(), "passedOn") << "in the same call";
    EXPECT_STREQ(app().linkState(), "passedOn");
    EXPECT_TRUE(log.Has("###AdnetwInitializer: Init with default settings"));
    WaitInitialised();
    EXPECT_TRUE(Until([&] { return AllLoaded(); }, 10));
    EXPECT_GT(Loads(), 0);

    // A gate that closes again (the app came back with a VPN) stops loads and shows.
    vpnPassed = false;
    EXPECT_FALSE(manager().IsAdsAllowed());
    // A second request to a link that passed one on does nothing.
    AdNetworksManagerVpnInitializer::instanceIfAny()->Initialize(nullptr, true);
    EXPECT_TRUE(log.Has("###AdInit AdNetworksManagerVpnInitializer : cond: True initedAlre: True"));
}

TEST_F(AdsChainTest, NothingLoadsWhileTheConsentIsUnknownAndTheGameGoesOnWithoutAds) {
    testing_support::LogCapture log;
    sdkConfig.consentDialogState = "applies";
    GDPRConsent::SetConsentServer("http://127.0.0.1:1/"); // the page never loads
    Launch(ShippedConfig(), false);
    GDPRConsent::SetConsentServer("http://127.0.0.1:1/");
    h->Seconds(30);
    EXPECT_FALSE(GDPRConsent::instance()->isDecided());
    EXPECT_EQ(Loads(), 0);
    EXPECT_FALSE(manager().isInitialized());
    EXPECT_TRUE(log.Has("###AdInit AdNetworksGDPRInitializer : ###Force get gdpr"));
    EXPECT_STREQ(AdNetworksGDPRInitializer::instanceIfAny()->linkState(), "waiting");
    // Shows before that are refused without a crash.
    bool answered = false;
    IAdnetworksManager::Current()->ShowRewardedVideo([&](bool) { answered = true; }, "", false, "", nullptr);
    IAdnetworksManager::Current()->ShowInterstitial("");
    EXPECT_TRUE(answered);
    EXPECT_EQ(sdk().showRequests(), 0);

    // The answer comes late (the page answered): the ads start with it.
    GDPRConsent::instance()->webView()->InjectConsoleMessage("analyticsFlag: true");
    GDPRConsent::instance()->webView()->InjectConsoleMessage("advertisementFlag: false");
    WaitInitialised();
    EXPECT_TRUE(log.Has("INIT   " + std::string(BANNER_ID) + "  False")) << "the consent reaches the manager";
    EXPECT_TRUE(Until([&] { return Loads() > 0; }, 10));
    EXPECT_FALSE(sdk().hasUserConsent());
}

TEST_F(AdsChainTest, TheRecordFollowsThePartnerAppsInstalledAndTheCheckConfirmsIt) {
    struct Case {
        std::vector<std::string> installed;
        std::string chosen;
    };
    const std::vector<Case> cases = {
        {{}, "default"},
        {{"com.vantoro.pocketgain"}, "Ads settings (Tandril)"},
        {{"com.pelora.app"}, "Ads settings (Pelora)"},
        {{"com.pelora.app", "com.vantoro.pocketgain"}, "Ads settings (Tandril and Pelora)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        testing_support::LogCapture log;
        ResetStatics();
        AdNetworksManagerVpnInitializer::SetVpnTest([this] { return vpnPassed; });
        Installed(c.installed);
        Launch(ShippedConfig());
        EXPECT_EQ(app().chosen(), c.chosen);
        auto container = app().SettingsToInit();
        EXPECT_EQ(manager().adUnitsCurrent(),
                  container && container->settings ? container->settings : manager().SettingsDefault());
        h->Seconds(5.5);
        EXPECT_EQ(app().checkResult(), "ok");
        EXPECT_TRUE(log.Has("###AdnetwInitializer: check OK"));
    }
}

TEST_F(AdsChainTest, AManagerOnAnotherRecordIsReportedOnly) {
    testing_support::LogCapture log;
    Launch(ShippedConfig());
    // The installed apps now call for another record than the one in use.
    app()._settingsNone = std::make_shared<AdnetworksSettingContainer>(AdnetworksSettingContainer{
        "other", AdsLayerConfig::LoadRecord(AdsLayerConfig::DefaultFile(), *settings)});
    auto inUse = manager().adUnitsCurrent();
    h->Seconds(5.5);
    EXPECT_EQ(app().checkResult(), "wrong");
    EXPECT_TRUE(log.Has("###AdnetwInitializer: ADNETWORKS INITED WITH WRONG SETTINGS"));
    EXPECT_EQ(manager().adUnitsCurrent(), inUse) << "nothing is changed";
}

} // namespace
} // namespace ads_test
