// The ads layer and the consent layer keep what they store in the preference store
// they were built with, whatever store the process points at; a unit that was never
// initialised has no store and says so.
#include "AdsFixture.h"
#include "TempDir.h"

#include "ads/MaxAdsInterstitialAdUnit.h"

#include <gtest/gtest.h>

namespace ads_test {
namespace {

class HandedCollaboratorsTest : public AdsFixture {
  public:
    // The process's store during the test: a different one from the layers'.
    testing_support::TempDir otherDir;
    engine::PrefsStore other;

    void SetUp() override {
        AdsFixture::SetUp();
        ASSERT_TRUE(other.Open(otherDir.path()).ok);
        engine::PrefsStore::SetCurrent(&other);
    }
    GDPRConsent& consent() { return *GDPRConsent::instance(); }
};

TEST_F(HandedCollaboratorsTest, TheSwitchTheCountersAndTheConsentAnswersGoToTheStoreTheLayersWereBuiltWith) {
    Launch();
    ASSERT_TRUE(Until([&] { return AllLoaded(); }));
    struct Write {
        const char* what;
        void (*act)(HandedCollaboratorsTest&);
        const char* key;
        int value;
    };
    const Write writes[] = {
        {"the ads switch", [](HandedCollaboratorsTest& t) { t.manager().SetAdsEnabled(false); },
         AdNetworksManager::ADS_ENABLED_KEY, 0},
        {"a unit's show counter",
         [](HandedCollaboratorsTest& t) { t.rewarded().SetLoadStatus(Status::showing); }, "c_rewarded__show",
         1},
        {"a unit's reward counter", [](HandedCollaboratorsTest& t) { t.rewarded().SetCounterRewardTotal(5); },
         "c_rewarded__rew", 5},
        {"the advertising answer",
         [](HandedCollaboratorsTest& t) { t.consent().submitUserConsentAds(true, true); },
         GDPRConsent::KEY_ADS, 1},
        {"the answers' saved mark",
         [](HandedCollaboratorsTest& t) { t.consent().submitUserConsentAds(true, true); },
         GDPRConsent::KEY_SAVED, 1},
        {"the analytics answer",
         [](HandedCollaboratorsTest& t) { t.consent().submitUserConsentAnalytics(false, true); },
         GDPRConsent::KEY_ANALYTICS, 0},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.what);
        w.act(*this);
        EXPECT_TRUE(store->HasKey(w.key));
        EXPECT_EQ(store->GetInt(w.key, -1), w.value);
        EXPECT_FALSE(other.HasKey(w.key)) << "the process's store is not the layers'";
    }
    // Reads come from the same store.
    EXPECT_FALSE(manager().AdsEnabled());
    EXPECT_EQ(rewarded().counterRewardTotal(), 5);
    EXPECT_TRUE(consent().isAdsEnabledLastTime());
    store->SetInt(AdNetworksManager::ADS_ENABLED_KEY, 1);
    EXPECT_TRUE(manager().AdsEnabled());
}

TEST_F(HandedCollaboratorsTest, AUnitThatWasNeverInitialisedStopsWithAMessageWhenItsCountersAreUsed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto unit = std::make_shared<MaxAdsInterstitialAdUnit>();
    EXPECT_DEATH(unit->counterShowTotal(),
                 "AdUnit \\(never initialised\\): no preference store was handed over");
}

} // namespace
} // namespace ads_test
