// A rewarded show delivers its result at most once, whatever order the SDK's events
// come in (raised on the stand-in's own thread, as the real SDK does).
#include "ads/AdsFixture.h"

#include <functional>
#include <vector>

namespace ads_test {
namespace {

// The values starting with other raise the same events under a foreign unit's identifier. The last
// two, reset and dispose, are no SDK events but direct calls made on the test's own thread.
enum class Ev { displayed, reward, hidden, failed, otherDisplayed, otherReward, otherHidden, reset, dispose };

// One scripted show: the events to raise and what the caller must have received afterwards. The id
// defaults to the unit under test, so that just the row about a longer identifier has to name one.
struct Case {
    const char* what;
    std::vector<Ev> events;
    bool withErrorCallback;
    int results; // how often the result callback runs
    bool value;  // its value when it runs
    int errors;  // how often the error callback runs
    std::string id = REWARD_ID;
};

// Adds to the ads fixture a way to play single events by hand, in orders a normal show would not
// produce.
class RewardOnceTest : public AdsFixture {
  protected:
    // Hands an event to the SDK's thread and returns. The identifier is copied into the lambda
    // because the lambda may run after this call is over, while the callbacks are taken by
    // reference from the SDK object, which outlives it.
    void Raise(Ev e, const std::string& id) {
        auto& cb = sdk().Callbacks().Rewarded;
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
            // A direct call could overtake events still on their way from the SDK's thread.
            // Without these frames the reset might come before the reward that the row places
            // ahead of it.
            h->Frames(2); // what was raised so far arrives first
            return manager().Reset();
        case Ev::dispose:
            h->Frames(2);
            return rewarded().Dispose();
        }
    }
};

TEST_F(RewardOnceTest, TheResultComesAtMostOnceWithTheOutcomeOfTheEventsInAnyOrder) {
    using E = Ev;
    // A display starts the show afresh, so a reward counts if it comes after the latest display:
    // reward, displayed, hidden gives false, while displayed, reward, hidden gives true. Hidden or
    // a display failure ends the show, and what follows changes nothing. A failure goes to the
    // error callback if there is one and otherwise arrives as a false result, even when a reward
    // came before it.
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
        {"only other units' events", {E::otherDisplayed, E::otherReward, E::otherHidden}, false, 0, false, 0},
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
         std::string("pre-") + REWARD_ID + "-post"},
    };
    // Guards the table itself, so that a large cut in the rows fails the test and does not quietly
    // shrink it.
    ASSERT_GE(cases.size(), 20u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts the ads from nothing, since a show or a reward kept in static state
        // would change the next row's counts.
        ResetStatics();
        Launch();
        sdk().ScriptShows(true);
        // The show is requested once the unit is loaded, so the row tests the delivery of the
        // result and not the handling of a missing ad.
        ASSERT_TRUE(Until([&] { return rewarded().loadStatus() == Status::loaded; }));
        int results = 0, errors = 0;
        bool value = false;
        // Without an error callback a null function is passed, and that is what sends a display
        // failure to the result callback as false.
        manager().ShowRewardedVideo(
            [&](bool v) {
                ++results;
                value = v;
            },
            "", false, "", c.withErrorCallback ? std::function<void()>([&] { ++errors; }) : nullptr);
        // Events raised before the SDK has the request would not belong to this show, so the
        // script waits for the hand-over.
        ASSERT_TRUE(Until([&] { return sdk().showRequests() == 1; }, 2)) << "handed to the SDK";
        for (Ev e : c.events) {
            Raise(e, c.id);
            // A frame after each event lets it be handled before the next one is raised, so the
            // order in the table is the order the unit sees.
            h->Frames(1);
        }
        // A few more frames give a late or doubled result the chance to arrive before the counts
        // are compared.
        h->Frames(5);
        EXPECT_EQ(results, c.results);
        // The value has a meaning only if the callback ran; rows with no result leave it at its
        // starting false.
        if (results == 1) {
            EXPECT_EQ(value, c.value);
        }
        EXPECT_EQ(errors, c.errors);
        h.reset(); // a show still pending ends here, while its callbacks' counters exist
    }
}

} // namespace
} // namespace ads_test
