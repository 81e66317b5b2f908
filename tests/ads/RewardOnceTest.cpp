// A rewarded show delivers its result exactly once, with the value the outcome calls
// for, whatever order the SDK's events come in (raised on the stand-in's own thread, as
// the real SDK does) and whichever way the show ends; the counts cover the teardown
// too, so a late second delivery shows. Afterwards the unit is out of `showing`.
#include "ads/AdsFixture.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace ads_test {
namespace {

using engine::sdk::RewardOutcome;

// The steps a scripted show is made of. The first four are raised with the case's identifier and
// the `other...` ones with a foreign one, while `reset` and `dispose` are not SDK events but calls
// made on the test's own thread in the middle of the show.
enum class Ev { displayed, reward, hidden, failed, otherDisplayed, otherReward, otherHidden, reset, dispose };

// Both tests count through this fixture: the callbacks handed to the manager capture `this`, not a
// case's locals, so a delivery made while the engine is destroyed is still recorded after the
// case's show is over.
class RewardOnceTest : public AdsFixture {
  protected:
    // Outlive the engine: a delivery during the teardown is counted.
    int results = 0, errors = 0;
    // Empty until a result arrives. A second delivery overwrites it, so it has to be read together
    // with `results`, which shows whether there was one delivery or more.
    std::optional<bool> value;

    // Clears the record for the next case. It may run only once the previous case's engine is
    // gone, because that teardown can still call the callbacks and would otherwise be counted for
    // the wrong case.
    void Begin() {
        results = errors = 0;
        value.reset();
    }
    std::function<void(bool)> OnResult() {
        return [this](bool v) {
            ++results;
            value = v;
        };
    }
    std::function<void()> OnError() {
        return [this] { ++errors; };
    }
    void Raise(Ev e, const std::string& id) {
        auto& cb = sdk().Callbacks().Rewarded;
        // Events raised with this identifier must leave the unit's show as it is: no display, no
        // reward and no close may be taken from them.
        const std::string other = "zx9other0000009";
        switch (e) {
        case Ev::displayed:
            return sdk().PostOnSdkThread([&cb, id] { cb.OnAdDisplayedEvent.Raise(id); });
        case Ev::reward:
            return sdk().PostOnSdkThread([&cb, id] { cb.OnAdReceivedRewardEvent.Raise(id, {}); });
        case Ev::hidden:
            return sdk().PostOnSdkThread([&cb, id] { cb.OnAdHiddenEvent.Raise(id); });
        case Ev::failed:
            return sdk().PostOnSdkThread([&cb, id] { cb.OnAdDisplayFailedEvent.Raise(id, -23); });
        case Ev::otherDisplayed:
            return sdk().PostOnSdkThread([&cb, other] { cb.OnAdDisplayedEvent.Raise(other); });
        case Ev::otherReward:
            return sdk().PostOnSdkThread([&cb, other] { cb.OnAdReceivedRewardEvent.Raise(other, {}); });
        case Ev::otherHidden:
            return sdk().PostOnSdkThread([&cb, other] { cb.OnAdHiddenEvent.Raise(other); });
        case Ev::reset:
            h->Frames(2); // what was raised so far arrives first
            // Runs at once on the test's thread. The manager may have no units in use afterwards,
            // so the test asks for `adUnitsCurrent()` before it touches the unit again.
            return manager().Reset();
        case Ev::dispose:
            h->Frames(2);
            // Events later in the same case now meet a disposed unit. They must not deliver a
            // second result, nor turn the `false` of the interrupted show into `true`.
            return rewarded().Dispose();
        }
    }
};

// Plays each case's events by hand against a fresh engine and counts the callbacks twice, before
// and after the engine is destroyed. The first count shows that the result came in time, the
// second that the teardown added nothing.
TEST_F(RewardOnceTest, TheResultComesOnceWithTheOutcomeOfTheEventsInAnyOrder) {
    using E = Ev;
    struct Case {
        const char* what;
        std::vector<Ev> events;
        bool withErrorCallback;
        int results;                // how often the result callback runs, teardown included
        bool value;                 // its value when it runs
        int errors;                 // how often the error callback runs
        bool untilTeardown = false; // the result comes only when the engine goes
        std::string id = REWARD_ID;
    };
    // A reward counts if it follows the latest display and the show then closes normally. So
    // displayed, reward, hidden gives `true`, while displayed, reward, displayed, hidden gives
    // `false`, because the second display starts over. A display failure gives one error if there
    // is an error callback, otherwise one `false` result. In each case `results` and `errors` add
    // up to exactly one.
    const std::vector<Case> cases = {
        {"display, reward, hidden", {E::displayed, E::reward, E::hidden}, false, 1, true, 0},
        {"display, hidden", {E::displayed, E::hidden}, false, 1, false, 0},
        {"reward before display", {E::reward, E::displayed, E::hidden}, false, 1, false, 0},
        {"reward twice", {E::displayed, E::reward, E::reward, E::hidden}, false, 1, true, 0},
        {"hidden twice", {E::displayed, E::reward, E::hidden, E::hidden}, false, 1, true, 0},
        {"display twice", {E::displayed, E::displayed, E::reward, E::hidden}, false, 1, true, 0},
        {"a second display clears the reward",
         {E::displayed, E::reward, E::displayed, E::hidden},
         false,
         1,
         false,
         0},
        {"hidden without display", {E::hidden}, false, 1, false, 0},
        {"reward and hidden without display", {E::reward, E::hidden}, false, 1, false, 0},
        {"display failure", {E::failed}, false, 1, false, 0},
        {"display failure with an error callback", {E::failed}, true, 0, false, 1},
        {"display failure, then hidden", {E::failed, E::hidden}, false, 1, false, 0},
        {"failure after display", {E::displayed, E::reward, E::failed, E::hidden}, false, 1, false, 0},
        {"failure after display, error callback", {E::displayed, E::reward, E::failed}, true, 0, false, 1},
        {"failure twice", {E::failed, E::failed}, true, 0, false, 1},
        {"other units' events first",
         {E::otherDisplayed, E::otherReward, E::otherHidden, E::displayed, E::reward, E::hidden},
         false,
         1,
         true,
         0},
        {"only other units' events: no reward when the engine goes",
         {E::otherDisplayed, E::otherReward, E::otherHidden},
         false,
         1,
         false,
         0,
         true},
        {"another unit's reward", {E::displayed, E::otherReward, E::hidden}, false, 1, false, 0},
        {"events after the close",
         {E::displayed, E::reward, E::hidden, E::displayed, E::reward, E::hidden},
         false,
         1,
         true,
         0},
        {"manager reset during the show", {E::displayed, E::reward, E::reset, E::hidden}, false, 1, false, 0},
        {"unit disposed during the show",
         {E::displayed, E::reward, E::dispose, E::reward, E::hidden},
         false,
         1,
         false,
         0},
        {"error callback unused on success", {E::displayed, E::reward, E::hidden}, true, 1, true, 0},
        {"reward twice before display", {E::reward, E::reward, E::displayed, E::hidden}, false, 1, false, 0},
        {"identifier containing the unit's",
         {E::displayed, E::reward, E::hidden},
         false,
         1,
         true,
         0,
         false,
         std::string("pre-") + REWARD_ID + "-post"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Static state left by an earlier engine has to go before `Launch()` builds the next one,
        // or the cases would depend on their order.
        ResetStatics();
        Begin();
        Launch();
        // Has to be set before the show is requested, so that the events of this show are those of
        // the case's list.
        sdk().ScriptShows(true);
        // A request made before the ad is loaded would take the not-ready path and never reach the
        // SDK, so the case's events would have no show to act on.
        ASSERT_TRUE(Until([&] { return rewarded().loadStatus() == Status::loaded; }));
        // Without an error callback a display failure is reported through the result callback as
        // `false`; with one, the result callback stays silent.
        manager().ShowRewardedVideo(OnResult(), "", false, "", c.withErrorCallback ? OnError() : nullptr);
        // The hand-over to the SDK does not have to happen within the call above. Events raised
        // before it would come ahead of the show they are meant for.
        ASSERT_TRUE(Until([&] { return sdk().showRequests() == 1; }, 2)) << "handed to the SDK";
        EXPECT_EQ(rewarded().loadStatus(), Status::showing);
        for (Ev e : c.events) {
            Raise(e, c.id);
            h->Frames(1);
        }
        h->Frames(5);
        // The case marked `untilTeardown` must still be open here: it expects 0 results now and 1
        // after the engine is gone. The others must already have their final count.
        EXPECT_EQ(results, c.untilTeardown ? 0 : c.results) << "before the teardown";
        EXPECT_EQ(errors, c.errors);
        // Two kinds of case are left out: a show that stays open until the teardown is still
        // `showing`, and after a manager reset there is no unit in use to ask.
        if (!c.untilTeardown && manager().adUnitsCurrent()) {
            EXPECT_NE(rewarded().loadStatus(), Status::showing) << "the show has ended";
        }
        // Destroying the engine ends a show that is still open, which delivers its pending result.
        // The counts are therefore compared again after this, not only before.
        h.reset();
        ResetStatics();
        EXPECT_EQ(results, c.results) << "teardown included";
        EXPECT_EQ(errors, c.errors) << "teardown included";
        // With no delivery `value` is empty, and an empty optional does not equal `false`, so
        // comparing it would fail the cases where only the error callback runs.
        if (c.results == 1) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// Every way the game's request can end: the result's value (or none), delivered once
// through the teardown, what the player saw, and the unit's status afterwards.
TEST_F(RewardOnceTest, EveryRewardedPathEndsWithItsValueOnceAndTheUnitOutOfShowing) {
    struct Case {
        const char* what;
        std::function<void(RewardOnceTest&)> arrange; // once loaded, before the request
        std::function<void(RewardOnceTest&)> during;  // right after it
        bool throughCaps;                             // the game's way in (the show caps)
        int results;
        bool value;
        int errors;
        bool notReadyPopup;
        // The status right after `showing`; `loaded`: never shown; empty: the unit went out
        // of use while on screen, its status no longer matters.
        std::optional<Status> after;
        // The error callback is passed by default here, the reverse of the first test. It makes a
        // difference for display failures: with it the case expects 0 results and 1 error, without
        // it 1 result of `false` and 0 errors.
        bool noErrorCallback = false;
    };
    // Builds an `arrange` step that changes the outcome alone and keeps the timings already in
    // `sdkConfig`. It runs after loading and before the request, so it applies to the show about
    // to start.
    auto fill = [](RewardOutcome o) {
        return [o](RewardOnceTest& t) {
            t.sdkConfig.rewardOutcome = o;
            t.sdk().Configure(t.sdkConfig);
        };
    };
    auto nothing = [](RewardOnceTest&) {};
    auto watch = [](RewardOnceTest& t) { t.PassThroughAd(); };
    // The moment at which something goes wrong decides the ending. Refused at the request, the
    // unit never reaches `showing` and stays `loaded`; refused at the hand-over, it has already
    // entered `showing` and must leave it for `none`. Both give one `false`. A unit that is not
    // ready at the request gives no callback at all, only the popup.
    const std::vector<Case> cases = {
        {"granted", fill(RewardOutcome::granted), watch, false, 1, true, 0, false, Status::none},
        {"granted, through the caps", fill(RewardOutcome::granted), watch, true, 1, true, 0, false,
         Status::none},
        {"not granted", fill(RewardOutcome::notGranted), watch, false, 1, false, 0, false, Status::none},
        {"reward before display", fill(RewardOutcome::rewardBeforeDisplay), watch, false, 1, false, 0, false,
         Status::none},
        {"display failure, error callback", fill(RewardOutcome::displayFailure),
         [](RewardOnceTest& t) { t.Seconds(1); }, false, 0, false, 1, false, Status::failed},
        {"display failure, no error callback", fill(RewardOutcome::displayFailure),
         [](RewardOnceTest& t) { t.Seconds(1); }, false, 1, false, 0, false, Status::failed, true},
        {"display failure through the caps (they drop the error callback)",
         fill(RewardOutcome::displayFailure), [](RewardOnceTest& t) { t.Seconds(1); }, true, 1, false, 0,
         false, Status::failed},
        {"not loaded", [](RewardOnceTest& t) { t.rewarded().isNotReadyDebug = true; },
         [](RewardOnceTest& t) {
             // The flag was set before the request, so the refusal comes at once with the popup.
             // It is cleared again before the status checks.
             t.Seconds(1);
             t.rewarded().isNotReadyDebug = false;
         },
         false, 0, false, 0, true, Status::loaded},
        {"not allowed at the request",
         [](RewardOnceTest& t) {
             t.allowed = false;
             t.manager().AddAdsAllowChecker([&t] { return t.allowed; });
         },
         [](RewardOnceTest& t) { t.Seconds(1); }, false, 1, false, 0, false, Status::loaded},
        {"not allowed at the hand-over", nothing,
         [](RewardOnceTest& t) {
             // The checker is added after the request has been accepted, so the refusal meets the
             // later hand-over instead of the request.
             t.allowed = false;
             t.manager().AddAdsAllowChecker([&t] { return t.allowed; });
             t.Seconds(1);
             // Allowed again before the final checks, which wait for the unit to be loaded once
             // more.
             t.allowed = true;
         },
         false, 1, false, 0, false, Status::none},
        {"the spinner gives up", nothing,
         [](RewardOnceTest& t) {
             // Set after the request, the flag no longer stops it at the door: the show waits
             // behind the spinner until that gives up. This ends in a `false` result and no popup,
             // unlike the same flag set beforehand.
             t.rewarded().isNotReadyDebug = true;
             t.Seconds(5);
             t.rewarded().isNotReadyDebug = false;
         },
         false, 1, false, 0, false, Status::loaded},
        {"manager reset while on screen", nothing,
         [](RewardOnceTest& t) {
             // The reset has to hit an ad that is really on screen, so the step waits for the
             // cover first. It then waits for the cover to go, since the checks expect a free
             // screen.
             t.Until([&] { return t.covered(); });
             t.manager().Reset();
             t.Until([&] { return !t.covered(); });
         },
         false, 1, false, 0, false, std::nullopt},
        {"unit disposed while on screen", nothing,
         [](RewardOnceTest& t) {
             t.Until([&] { return t.covered(); });
             t.rewarded().Dispose();
             t.Until([&] { return !t.covered(); });
         },
         false, 1, false, 0, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetStatics();
        Begin();
        // The cases change `allowed` and `sdkConfig`, so both are put back before each launch;
        // otherwise a refusal or a failure outcome would carry over into the next case.
        allowed = true;
        sdkConfig = {};
        sdkConfig.initSeconds = 0.5;
        sdkConfig.latencySeconds = 0.5;
        sdkConfig.adSeconds = 2;
        // The ad closes by itself after its 2 s, so cases that interrupt a show also get a free
        // screen again without a click.
        sdkConfig.autoClose = true;
        sdkConfig.bannerRefreshSeconds = 0;
        Launch();
        ASSERT_TRUE(Until([&] { return rewarded().loadStatus() == Status::loaded; }));
        c.arrange(*this);
        // The record outlives a reset of the manager here, so its unit can be asked.
        std::vector<Status> statuses;
        std::shared_ptr<AdsSettings> inUse = manager().adUnitsCurrent();
        // A plain reference, valid as long as `inUse` holds the record. It must not be used after
        // `inUse.reset()` below.
        MaxAdsRewardedAdUnit& unit = *inUse->_rewardedVideoUnits.adUnit();
        // Subscribed before the request so that the change to `showing` is recorded along with
        // what follows it. Looking at the status at the end would miss short-lived ones, as the
        // unit loads again on its own.
        unit.onStatusChanged.Subscribe([&statuses](Status s) { statuses.push_back(s); });
        // The game's way goes through the current manager interface, which applies the show caps;
        // the other cases call the manager directly.
        IAdnetworksManager* ads = c.throughCaps ? IAdnetworksManager::Current() : &manager();
        ads->ShowRewardedVideo(OnResult(), "", false, "", c.noErrorCallback ? nullptr : OnError());
        c.during(*this);
        h->Frames(3);
        EXPECT_EQ(results, c.results) << "before the teardown";
        EXPECT_EQ(errors, c.errors);
        EXPECT_FALSE(covered());
        EXPECT_EQ(engine::sdk::NativeDialogsStandIn::Instance().openCount(), c.notReadyPopup ? 1 : 0);
        // The status the show ended in, right after `showing`; never `showing` at the end.
        const auto shown = std::find(statuses.begin(), statuses.end(), Status::showing);
        if (!c.after) {
            EXPECT_NE(shown, statuses.end()) << "shown before the unit went out of use";
        } else if (*c.after == Status::loaded) {
            EXPECT_EQ(shown, statuses.end()) << "never shown";
            EXPECT_EQ(unit.loadStatus(), Status::loaded);
        } else {
            // These two checks guard the read of `shown[1]`. For a granted show the list holds
            // `showing` followed by `none`, so `shown` points at the first and `shown[1]` is the
            // second.
            ASSERT_NE(shown, statuses.end()) << "shown";
            ASSERT_NE(shown + 1, statuses.end()) << "and left `showing`";
            EXPECT_EQ(shown[1], *c.after);
            EXPECT_TRUE(Until([&] { return unit.loadStatus() == Status::loaded; }, 7)) << "and loads again";
        }
        // Let go before the engine: a record still held here would keep its units alive past the
        // teardown, and what their end delivers would be missed by the counts below.
        inUse.reset();
        h.reset();
        ResetStatics();
        EXPECT_EQ(results, c.results) << "teardown included";
        EXPECT_EQ(errors, c.errors) << "teardown included";
        if (c.results == 1) {
            EXPECT_EQ(value, c.value);
        }
    }
}

} // namespace
} // namespace ads_test
