// The initializer chain reads the advertising consent only through IConsentState: a
// test's consent state holds the chain and gives it its answer, whatever the consent
// component decides meanwhile.
#include "ShellFakes.h"
#include "ads/AdsFixture.h"

namespace ads_test {
namespace {

class AdsConsentPortTest : public AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        AdNetworksManagerVpnInitializer::SetVpnTest([] { return true; });
    }
    int Loads() {
        return sdk().loadRequests(BANNER_ID) + sdk().loadRequests(INTER_ID) + sdk().loadRequests(REWARD_ID);
    }
};

TEST_F(AdsConsentPortTest, TheChainWaitsForTheConsentStateInForceAndTakesItsAnswer) {
    struct Case {
        bool ads;
        const char* logged;
    } cases[] = {{false, "  False"}, {true, "  True"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ads ? "consent given" : "consent refused");
        testing_support::LogCapture log;
        testing_support::FakeConsentState consent;
        consent.decided = false;
        consent.ads = !c.ads; // what it says before it is decided must not count
        // The consent component decides by itself within a second (consent does not
        // apply: both yes); the chain must not take that answer.
        Launch(ShippedConfig(), false);
        GDPRConsent::instance()->Start();
        h->Seconds(10);
        ASSERT_TRUE(GDPRConsent::instance()->isDecided());
        EXPECT_STREQ(AdNetworksGDPRInitializer::instanceIfAny()->linkState(), "waiting");
        EXPECT_FALSE(manager().isInitialized());
        EXPECT_EQ(Loads(), 0);
        EXPECT_GE(consent.answerRequests, 1) << "the chain asks the consent state in force for its answers";

        consent.Answer(c.ads, true);
        WaitInitialised();
        EXPECT_TRUE(log.Has("INIT   " + std::string(BANNER_ID) + c.logged))
            << "the fake's answer reaches the manager";
        EXPECT_EQ(AdNetworksGDPRInitializer::instanceIfAny()->isConsent(), c.ads);
        EXPECT_EQ(consent.adsConsentEvent().Count(), 1u) << "the link subscribed once";
        TearDown();
        SetUp();
    }
}

} // namespace
} // namespace ads_test
