// The rate-us flow on the store-review stand-in: when the prompt asks, that it asks
// once per installation, the review card (by hand and by itself) and the API's errors.
#include "ShellFakes.h"
#include "TestEngine.h"

#include "engine/net/Network.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/sdk/dialogs/NativeDialogsStandIn.h"
#include "engine/sdk/review/StoreReviewStandIn.h"
#include "prompts/RateUsPopupController.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using engine::sdk::NativeDialogsStandIn;
using engine::sdk::ReviewError;
using engine::sdk::StoreReviewStandIn;
using testing_support::HeadlessEngine;
using testing_support::LogCapture;

struct RateUsFixture : ::testing::Test {
    std::chrono::system_clock::time_point now = std::chrono::sys_days{std::chrono::year{2026} / 12 / 24};
    engine::PrefsStore prefs;
    testing_support::FakeRemoteValues remote;
    HeadlessEngine h;
    StoreReviewStandIn& review = StoreReviewStandIn::Instance();
    NativeDialogsStandIn& dialogs = NativeDialogsStandIn::Instance();
    RateUsPopupController* rateUs = nullptr;
    LogCapture log;

    void SetUp() override {
        engine::Network::SetUtcClock([this] { return now; });
        engine::PrefsStore::SetCurrent(&prefs);
        review.Reset();
        dialogs.Reset();
        RateUsPopupController::ResetTriggeredOnStart();
    }
    void TearDown() override {
        dialogs.Reset();
        review.Reset();
        // The store and the clock's captured `this` belong to the fixture, so both are unhooked
        // before its members are destroyed.
        engine::PrefsStore::SetCurrent(nullptr);
        engine::Network::SetUtcClock(nullptr);
    }
    // Request and launch are forced to 0.1 s each whatever the caller configured, so a card is due
    // about 0.2 s after a check that asks; the tests' waits of 0.3 s and more rely on that.
    void Start(engine::sdk::StoreReviewStandInConfig config = {}) {
        config.requestSeconds = config.launchSeconds = 0.1;
        review.Configure(config);
        rateUs = RateUsPopupController::instance();
        h.Frames(2);
    }
    // Jumps the wall clock at once and runs a single frame, so Later(1000) costs no engine time.
    void Later(int seconds) {
        now += std::chrono::seconds(seconds);
        h.Frames(1);
    }
    bool Rated() { return prefs.GetInt(RateUsPopupController::ALREADY_RATED_KEY) == 1; }
};

TEST_F(RateUsFixture, AFinalGameOverAfterTheDelayAsksOnceAndTheCardAnswersByItself) {
    engine::sdk::StoreReviewStandInConfig config;
    config.autoAnswer = true;
    config.autoStars = 4;
    config.answerSeconds = 0.5;
    Start(config);
    Later(30);
    rateUs->ShowReviewCheck(true, 0); // within the first 90 s
    h.Seconds(1);
    EXPECT_EQ(review.requestCount(), 0);
    EXPECT_FALSE(Rated());

    // 30 + 70 = 100 s since the start, past the 90 s delay.
    Later(70);
    rateUs->ShowReviewCheck(true, 0);
    // The flag is already stored when the call returns, before any card shows, so it records the
    // asking and not the player's answer.
    EXPECT_TRUE(Rated());
    h.Seconds(0.3);
    ASSERT_TRUE(review.isCardShowing());
    EXPECT_EQ(dialogs.Topmost()->title, StoreReviewStandIn::CARD_TITLE);
    h.Seconds(1);
    EXPECT_FALSE(review.isCardShowing());
    EXPECT_EQ(review.submittedStars(), 4);
    EXPECT_TRUE(log.Has("###inapprew operation isDone:True isSuccessful:True"));
    EXPECT_TRUE(log.Has("###inapprew Show DONE"));

    // Every later check, in this run or the next (the flag is stored), does nothing.
    Later(1000);
    // The delay has long passed again, which leaves the stored flag as the reason for the refusal.
    rateUs->ShowReviewCheck(true, 0);
    h.Seconds(2);
    EXPECT_EQ(review.requestCount(), 1);
    EXPECT_TRUE(log.Has("### [RateUsPopup]: Already rated"));
}

TEST_F(RateUsFixture, TheCardByHandStarsThenSubmitOrNotNow) {
    for (bool submit : {true, false}) {
        prefs.DeleteAll();
        review.Reset();
        Start();
        // The clock has not moved since the start, so the delay is made to look over by putting
        // the due time one second back.
        rateUs->nextTimeShow = DateTime::UtcNow().AddSeconds(-1);
        rateUs->ShowReviewCheck(true, 0);
        h.Seconds(0.3);
        ASSERT_TRUE(review.isCardShowing());
        ASSERT_TRUE(dialogs.Press(StoreReviewStandIn::SUBMIT)); // no stars yet: the card stays
        EXPECT_EQ(dialogs.Topmost()->primary, -1) << "no star stands out before a choice";
        ASSERT_TRUE(dialogs.Press(StoreReviewStandIn::StarLabel(3)));
        EXPECT_NE(dialogs.Topmost()->message.find("3 stars"), std::string::npos);
        EXPECT_EQ(dialogs.Topmost()->buttons.at(dialogs.Topmost()->primary),
                  StoreReviewStandIn::StarLabel(3));
        ASSERT_TRUE(dialogs.Press(submit ? StoreReviewStandIn::SUBMIT : StoreReviewStandIn::NOT_NOW));
        EXPECT_FALSE(review.isCardShowing());
        EXPECT_FALSE(dialogs.IsShowing());
        EXPECT_EQ(review.submittedStars(), submit ? 3 : 0);
        // Holds for "not now" as well, where the submitted stars stay 0.
        EXPECT_TRUE(Rated());
    }
}

TEST_F(RateUsFixture, TheApisErrorsEndTheAttemptAndStillCountAsRated) {
    struct Case {
        ReviewError request, launch;
        int launches;
        const char* line;
    };
    // A failed request never reaches the launch (0 launches); a failed launch is counted (1) but
    // brings up no card.
    const Case cases[] = {
        {ReviewError::NetworkError, ReviewError::NoError, 0, "###inapprew ERR NetworkError"},
        {ReviewError::NoError, ReviewError::PlayStoreNotFound, 1, "###inapprew ERR PlayStoreNotFound"}};
    for (const auto& c : cases) {
        prefs.DeleteAll();
        review.Reset();
        engine::sdk::StoreReviewStandInConfig config;
        config.requestError = c.request;
        config.launchError = c.launch;
        Start(config);
        // Needs no change to nextTimeShow, unlike ShowReviewCheck in the other tests: it asks at
        // once.
        rateUs->ShowReviewNow();
        h.Seconds(1);
        EXPECT_EQ(review.launchCount(), c.launches);
        EXPECT_FALSE(review.isCardShowing());
        EXPECT_TRUE(Rated());
        // The log runs on through both rows, but each row counts only its own error line, so 1 is
        // right for both.
        int errors = 0;
        for (auto& [level, text] : log.Lines())
            if (level == engine::LogLevel::error && text == c.line) ++errors;
        EXPECT_EQ(errors, 1) << c.line;
        rateUs->ShowReviewCheck(false, 0);
        EXPECT_EQ(review.requestCount(), 1);
    }
}

TEST_F(RateUsFixture, TheExperimentSelectsByTheStoredPercentage) {
    Start();
    rateUs->nextTimeShow = DateTime::UtcNow().AddSeconds(-1);
    remote.values[RateUsPopupController::FB_USER_SHOW_PERCENTAGE] = "0";
    rateUs->ShowReviewCheck(true, 0); // debug: the player's percentage is 0, nothing stored
    EXPECT_FALSE(prefs.HasKey(RateUsPopupController::USER_RATEUS_POPUP_PERCENT_KEY));
    EXPECT_TRUE(Rated());

    // Clears the rated flag too, which would otherwise stop the next check before the percentage
    // matters.
    prefs.DeleteAll();
    rateUs->nextTimeShow = DateTime::UtcNow().AddSeconds(-1); // the request moved it
    rateUs->_isDebug = false;
    rateUs->ShowReviewCheck(true, 0); // a percentage from 1 to 99 is drawn and kept: 0 % never selects it
    const int drawn = prefs.GetInt(RateUsPopupController::USER_RATEUS_POPUP_PERCENT_KEY);
    EXPECT_GE(drawn, 1);
    EXPECT_LE(drawn, 99);
    EXPECT_FALSE(Rated());
    // The limit is inclusive: a drawn 37 is left out at "0" and selected at "37". The refused
    // check left the due time alone, so it needs no second reset.
    remote.values[RateUsPopupController::FB_USER_SHOW_PERCENTAGE] = std::to_string(drawn);
    rateUs->ShowReviewCheck(true, 0);
    EXPECT_EQ(prefs.GetInt(RateUsPopupController::USER_RATEUS_POPUP_PERCENT_KEY), drawn);
    EXPECT_TRUE(Rated());
    h.Seconds(1);
}

} // namespace

namespace {

// "Already rated" is a stored 1 and nothing else: any other value asks again.
TEST_F(RateUsFixture, OnlyAStoredOneCountsAsAlreadyRated) {
    // The first row spells out std::pair because the list's element type is deduced from it; the
    // bare braces after it could not supply one.
    for (auto [stored, asks] : {std::pair{1, false}, {0, true}, {2, true}, {-1, true}}) {
        SCOPED_TRACE(stored);
        prefs.DeleteAll();
        review.Reset();
        Start();
        // Written after Start, so the value must be read at the check and not remembered from the
        // controller's creation.
        prefs.SetInt(RateUsPopupController::ALREADY_RATED_KEY, stored);
        rateUs->nextTimeShow = DateTime::UtcNow().AddSeconds(-1);
        rateUs->ShowReviewCheck(true, 0);
        h.Seconds(0.5);
        EXPECT_EQ(review.requestCount(), asks ? 1 : 0);
        // The expected value is 1 in each row: a stored 1 is left as it is, and 0, 2 and -1 are
        // overwritten by the request.
        EXPECT_EQ(prefs.GetInt(RateUsPopupController::ALREADY_RATED_KEY), asks ? 1 : stored)
            << "a request stores exactly 1";
    }
}

} // namespace
