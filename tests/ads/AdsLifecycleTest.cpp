// The unit state machine and the ads manager's operations, on the shipped ads layer.
#include "ads/AdsFixture.h"

#include "engine/scene/SceneObject.h"

namespace ads_test {
namespace {

using testing_support::LogCapture;

class AdsLifecycleTest : public AdsFixture {};

TEST_F(AdsLifecycleTest, UnitsStartOnceTheSdkIsReadyAndLoadEachType) {
    LogCapture log;
    Launch(false);
    EXPECT_FALSE(manager().isInitialized());
    EXPECT_TRUE(log.Has("### [ADS]: Awake Adnetworks"));
    ASSERT_TRUE(Until([&] { return AllLoaded(); }, 10));
    for (const char* line :
         {"### [ADS]: INIT max init sdk", "### [ADS]: MAX Sdk INITED", "### [ADS]: AdUnits Inited!",
          "### [ADS]: banner : AdUnit Initialized", "### [ADS]: interstitial : LOAD Inter max",
          "### [ADS]: [NOT-INTIED] interstitial mid_game: No identifier on init. Skipping.",
          "### [ADS]: rewarded : OnRewardedAdLoadedEvent"})
        EXPECT_TRUE(log.Has(line)) << line;
    EXPECT_EQ(inter().identifier, INTER_ID) << "identifiers come from the settings";
    EXPECT_EQ(sdk().loadRequests(REWARD_ID), 2) << "a rewarded load asks the SDK twice";
    EXPECT_EQ(sdk().hasUserConsent(), true);
}

TEST_F(AdsLifecycleTest, StatusChangesCountOnceAndCountersUseTheUnitsKeys) {
    Launch();
    ASSERT_TRUE(Until([&] { return AllLoaded(); }));
    MaxAdsRewardedAdUnit& r = rewarded();
    int changes = 0;
    r.onStatusChanged.Subscribe([&](Status) { ++changes; });
    r.SetLoadStatus(Status::loaded);
    EXPECT_EQ(changes, 0) << "the same status raises nothing";
    r.SetLoadStatus(Status::showing);
    // The repeated status is the point here: a second "showing" neither raises the event nor adds
    // to the show counter, so one ad on screen counts as one show.
    r.SetLoadStatus(Status::showing);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(r.counterShow(), 1);
    EXPECT_EQ(store->GetInt("c_rewarded__show", 0), 1) << "an empty name gives two underscores";
    r.counterReward = 3;
    r.SetCounterRewardTotal(4);
    EXPECT_EQ(store->GetInt("c_rewarded__rew", 0), 4);
    // The unit still has the status "showing" from above. The reset therefore leaves the show
    // total at 1 instead of 0, while the reward total, which was 4, goes to 0.
    r.CountersReset(true);
    EXPECT_EQ(r.counterShowTotal(), 1) << "reset while showing keeps the show that is on";
    EXPECT_EQ(r.counterRewardTotal(), 0);
    r.CountersReset(false);
    EXPECT_EQ(r.counterShow(), 1);
    EXPECT_EQ(r.counterReward, 0);
}

TEST_F(AdsLifecycleTest, NoAdsStopsInterstitialsOnlyAndOutlivesARestart) {
    Launch();
    ASSERT_TRUE(Until([&] { return AllLoaded(); }));
    manager().DisableAds();
    LogCapture log;
    manager().ShowInterstitial("");
    EXPECT_TRUE(log.Has("### [ADS]: NoAds"));
    EXPECT_FALSE(covered());

    // After a restart the interstitial never loads, retried every 2 s; the others do.
    h.reset();
    // The engine goes first because its ads layer was built over this store. The new store opens
    // the same folder, so whatever it knows of the disabled ads was read back from disk.
    store.reset();
    store = std::make_unique<engine::PrefsStore>();
    ASSERT_TRUE(store->Open(dir.path()).ok);
    engine::PrefsStore::SetCurrent(store.get());
    // Clearing the statics completes the simulated restart: without it the disabled state could
    // survive in memory and the test would prove nothing about the stored value.
    ResetStatics();
    LogCapture after;
    Launch();
    ASSERT_TRUE(Until([&] { return rewarded().loadStatus() == Status::loaded; }));
    Seconds(10);
    EXPECT_FALSE(manager().AdsEnabled());
    EXPECT_EQ(inter().loadStatus(), Status::none);
    EXPECT_EQ(sdk().loadRequests(INTER_ID), 0);
    // Ten seconds with a retry every 2 s give about five refusals. The range up to seven leaves
    // room for those logged while the rewarded video was still loading.
    const int refusals = after.Count("interstitial : Not load! Ads disabled!");
    EXPECT_GE(refusals, 5);
    EXPECT_LE(refusals, 7) << "one retry every 2 s of real time";
    EXPECT_EQ(banner().loadStatus(), Status::loaded);
    bool rewardedResult = false;
    manager().ShowRewardedVideo([&](bool v) { rewardedResult = v; }, "", false, "", nullptr);
    ASSERT_TRUE(PassThroughAd()) << "rewarded videos still show";
    // The result is not required in the very frame the ad closes, so a few frames run before the
    // flag is read.
    h->Frames(3);
    EXPECT_TRUE(rewardedResult);
}

TEST_F(AdsLifecycleTest, NamedUnitsFallBackToTheDefaultOnes) {
    Launch();
    ASSERT_TRUE(Until([&] { return AllLoaded(); }));
    // mid_game is configured as a unit of its own but has no identifier, so it skips its
    // initialisation. An unknown name, in contrast, gives the default unit itself.
    auto* midGame = record()._interstitialUnits.GetAdUnit("mid_game");
    ASSERT_NE(midGame, &inter());
    EXPECT_EQ(record()._interstitialUnits.GetAdUnit("no_such_unit"), &inter());
    EXPECT_TRUE(midGame->IsLoaded()) << "a unit without identifier answers for the default";
    EXPECT_FALSE(manager().IsInterstitialLoaded("mid_game")) << "...but the manager asks the unit itself";
    EXPECT_TRUE(manager().IsInterstitialLoaded(""));
    EXPECT_TRUE(manager().RewardedVideoLoaded("anything"));
}

TEST_F(AdsLifecycleTest, RequestsBeforeInitialisationWaitOrSayNotReady) {
    LogCapture log;
    Launch(false);
    int results = 0;
    manager().ShowRewardedVideo([&](bool) { ++results; }, "", false, "", nullptr);
    h->Frames(2);
    auto& dialogs = engine::sdk::NativeDialogsStandIn::Instance();
    ASSERT_EQ(dialogs.openCount(), 1) << "the not-ready popup";
    EXPECT_EQ(dialogs.Topmost()->message, AdNetworksManager::MESSAGE_ADS_NOT_READY);
    EXPECT_EQ(dialogs.Topmost()->buttons, std::vector<std::string>{"Ok"});
    // Unlike the rewarded request above, banner requests made too early are kept. Each call waits
    // separately, so two calls log two waits and later two resumed shows.
    manager().ShowBanner("", "", false);
    manager().ShowBanner("", "", false);
    EXPECT_EQ(log.Count("### [ADS]: Waiting for init"), 2);
    ASSERT_TRUE(
        Until([&] { return manager().isInitialized() && banner().loadStatus() == Status::showing; }, 20));
    EXPECT_EQ(log.Count("### [ADS]: Show Banner after waitInit"), 2);
    EXPECT_EQ(sdk().bannerShowing(), BANNER_ID);
    // Initialisation has finished by now, so a count of 0 shows that the early rewarded request
    // was dropped with its popup and not held back for later.
    EXPECT_EQ(results, 0) << "the result callback is never called";
}

TEST_F(AdsLifecycleTest, AForcedShowWaitsForTheLoadAndAHideDismissesIt) {
    sdkConfig.latencySeconds = 3;
    Launch();
    LogCapture log;
    ASSERT_EQ(banner().loadStatus(), Status::loading);
    banner().Show(true);
    banner().Show(true);
    EXPECT_TRUE(log.Has("banner : Forced showing!"));
    EXPECT_TRUE(log.Has("Show skip, cuz unit already waiting for showing!"));
    // The hide arrives while the forced show is still pending. It has to cancel that wait, or the
    // banner would appear as soon as its load finished.
    banner().Hide();
    ASSERT_TRUE(Until([&] { return log.Has("Show dismissed!"); }, 10));
    EXPECT_NE(banner().loadStatus(), Status::showing);

    // Not forced: a unit that is not loaded reports "not shown" at once.
    LogCapture log2;
    // The status is set by hand to reach the branch for a unit that is neither loaded nor loading.
    inter().SetLoadStatus(Status::none);
    // The qualified name calls the base class's Show directly, whatever the interstitial unit
    // declares under that name.
    inter().AdUnit::Show(false);
    EXPECT_TRUE(log2.Has("Trying to show but not loaded and non loading - Load."));
    EXPECT_TRUE(log2.Has("interstitial : not showed!"));
}

TEST_F(AdsLifecycleTest, ASecondRecordStartsItsOwnUnits) {
    Launch();
    ASSERT_TRUE(Until([&] { return AllLoaded(); }));
    // The handle is taken before the switch, so that the old record can still be asked afterwards
    // whether its units were shut down.
    auto first = manager().adUnitsCurrent();
    auto second = AdsLayerConfig::LoadRecord(AdsLayerConfig::DefaultFile(), *settings);
    manager().Initialize(second, true);
    // No frame has run since Initialize, so the old units must be shut down within that call and
    // not at some later update.
    EXPECT_FALSE(first->_rewardedVideoUnits.adUnit()->isInitialized()) << "the old record is disposed";
    ASSERT_TRUE(Until([&] { return second->_rewardedVideoUnits.adUnit()->loadStatus() == Status::loaded; }));
    EXPECT_EQ(manager().adUnitsCurrent(), second);
    EXPECT_TRUE(manager().RewardedVideoLoaded(""));
}

TEST_F(AdsLifecycleTest, OnlyOneWrappingManagerBecomesCurrent) {
    Launch();
    // The smallest complete implementation of the interface. Its methods do nothing, because only
    // the identity of the current manager matters here.
    struct Wrapper : IAdnetworksManager {
        engine::SceneObject* GameObject() const override { return nullptr; }
        void HideBanner() override {}
        void ShowBanner(const std::string&, const std::string&, bool) override {}
        void ShowInterstitial(const std::string&) override {}
        void ShowInterstitial(std::function<void()>, const std::string&) override {}
        void ShowRewardedVideo(std::function<void(bool)>, const std::string&, bool, const std::string&,
                               std::function<void()>) override {}
        bool IsInterstitialLoaded(const std::string&) override { return false; }
        bool IsRewardedVideoReady(const std::string&) override { return false; }
        bool RewardedVideoLoaded(const std::string&) override { return false; }
    } a, b;
    // The shipped layer puts the show caps in front of the manager.
    ASSERT_NE(AdNetworksManagerCap::instanceIfAny(), nullptr);
    EXPECT_EQ(IAdnetworksManager::Current(), AdNetworksManagerCap::instanceIfAny());
    LogCapture log;
    // The first manager to register keeps the place: a second one is refused with a log line until
    // the place is cleared.
    IAdnetworksManager::SetCurrent(&a);
    EXPECT_EQ(IAdnetworksManager::Current(), AdNetworksManagerCap::instanceIfAny());
    EXPECT_TRUE(
        log.Has("###AdNetworks: CurrentManager alreday set to : AdNetworksManagerCap   Can't set to"));
    // Clearing does not leave callers without a manager, as Current then falls back to the plain
    // ads manager.
    IAdnetworksManager::SetCurrent(nullptr);
    EXPECT_EQ(IAdnetworksManager::Current(), &manager());
    IAdnetworksManager::SetCurrent(&a);
    IAdnetworksManager::SetCurrent(&b);
    EXPECT_EQ(IAdnetworksManager::Current(), &a);
    // Both wrappers are locals of this test. The place must be cleared before they are destroyed,
    // or the teardown would run with a dangling current manager.
    IAdnetworksManager::SetCurrent(nullptr);
}

TEST_F(AdsLifecycleTest, AdsAllowedIsTheLastCheckersAnswer) {
    Launch();
    EXPECT_TRUE(manager().IsAdsAllowed());
    bool first = false, second = true;
    manager().AddAdsAllowChecker([&] { return first; });
    // The answers are not combined: false from the first checker and true from the second still
    // allow ads, so the order of registration decides.
    manager().AddAdsAllowChecker([&] { return second; });
    EXPECT_TRUE(manager().IsAdsAllowed());
    second = false;
    EXPECT_FALSE(manager().IsAdsAllowed());
    manager().SetBlockLoading(true);
    EXPECT_EQ(rewarded().loadStatus() == Status::loaded, false);
    EXPECT_FALSE(manager().RewardedVideoLoaded(""));
}

// The interstitial switch is on only while it holds exactly 1 (or nothing): any other
// stored value keeps interstitials from loading and showing, and only them.
TEST_F(AdsLifecycleTest, InterstitialsAreOnOnlyWhileTheSwitchHoldsExactlyOne) {
    // Here -99 is not a stored value but marks the case in which the key is missing.
    for (auto [stored, on] : {std::pair{-99, true}, {1, true}, {0, false}, {2, false}, {-1, false}}) {
        SCOPED_TRACE(stored);
        // All cases share one fixture and one store, so the statics and the key left by the case
        // before must go before the next launch.
        ResetStatics();
        store->DeleteKey(AdNetworksManager::ADS_ENABLED_KEY);
        if (stored != -99) store->SetInt(AdNetworksManager::ADS_ENABLED_KEY, stored);
        AdsLayerConfig config = ShippedConfig();
        // With no interval rules left, the switch alone decides whether an interstitial shows. A
        // delay could otherwise block the cases that expect one.
        config.record->_interstitialUnits.adUnit()->intervals.intervals = {};
        Launch(config);
        ASSERT_TRUE(Until([&] { return rewarded().loadStatus() == Status::loaded; }));
        // Three seconds are longer than the 2 s retry, so an interstitial that is switched off has
        // had more than one chance to load by mistake.
        Seconds(3);
        EXPECT_EQ(manager().AdsEnabled(), on);
        EXPECT_EQ(sdk().loadRequests(INTER_ID) > 0, on);
        EXPECT_EQ(inter().loadStatus() == Status::loaded, on);
        LogCapture log;
        manager().ShowInterstitial("");
        EXPECT_EQ(log.Has("### [ADS]: NoAds"), !on);
        // When on, this returns at the first covered frame. When off, it runs the full 5 s, 300
        // frames, and so proves that no ad appears late.
        EXPECT_EQ(Until([&] { return covered(); }, 5), on);
        EXPECT_EQ(banner().loadStatus(), Status::loaded) << "banners are not switched";
    }
}

} // namespace
} // namespace ads_test
