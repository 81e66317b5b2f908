// The analytics event channel: the events it builds and when it sends them.
#include "TestEngine.h"

#include "analytics/FirebaseLogger.h"
#include "engine/platform/Platform.h"
#include "engine/sdk/analytics/AnalyticsStandIn.h"

#include <gtest/gtest.h>

namespace {

using engine::sdk::AnalyticsParameter;
using engine::sdk::AnalyticsStandIn;

// Writes a parameter as name=text, or name=#number for an integer. The mark keeps the two kinds
// apart, so a number 0 does not compare equal to the text "0". A value of a third kind would make
// std::get throw and fail the test.
std::string Text(const AnalyticsParameter& p) {
    if (auto* text = std::get_if<std::string>(&p.value)) return p.name + "=" + *text;
    return p.name + "=#" + std::to_string(std::get<std::int64_t>(p.value));
}

// Keeps the order of the parameters, so the comparisons below also check the order in which the
// logger adds them.
std::vector<std::string> Texts(const std::vector<AnalyticsParameter>& parameters) {
    std::vector<std::string> out;
    for (auto& p : parameters)
        out.push_back(Text(p));
    return out;
}

// Follows one logger through both states: first it holds events back because the SDK is not ready,
// then the wait is switched off and the same logger sends.
TEST(FirebaseLogger, BuildsTheEventsAndWaitsForTheSdkUnlessToldNotTo) {
    AnalyticsStandIn::Instance().Reset();
    // The SDK never comes up in this run.
    engine::sdk::AnalyticsStandInConfig unavailable;
    unavailable.finalStatus = engine::sdk::DependencyStatus::unavailableMissing;
    AnalyticsStandIn::Instance().Configure(unavailable);
    testing_support::HeadlessEngine h;
    FirebaseLogger* logger = FirebaseLogger::instance();
    ASSERT_NE(logger, nullptr);
    h.Frames(1);
    const std::string game = "game_id=" + engine::Platform::PackageIdentifier();

    // Not ready: queued, nothing sent.
    logger->SubmitScore(120, true);
    h.Frames(3);
    EXPECT_TRUE(AnalyticsStandIn::Instance().Events().empty());
    // The event must be kept and not dropped, which an empty list at the SDK could not show alone.
    EXPECT_EQ(logger->queuedCount(), 1u);

    // Without the wait the queue drains and later events go at once.
    logger->isDependencyResolve = false;
    // The queue is drained by the frames and not by the assignment, so frames have to run before
    // the held event goes out.
    h.Frames(2);
    // No frame runs between these two calls and the reading of the events, which proves that they
    // were sent directly.
    logger->SubmitScoreAmount(7, 9, false);
    logger->LogLevelComplete(3, 12.5f, "classic", "hard");
    auto events = AnalyticsStandIn::Instance().Events();
    // One event from the queue plus two direct ones, with the queued one still first.
    ASSERT_EQ(events.size(), 3u);
    for (auto& e : events)
        EXPECT_EQ(e.name, "level_complete");
    // The score travels as text while item_id is an integer. The true passed to SubmitScore leaves
    // no trace in the event.
    EXPECT_EQ(Texts(events[0].parameters), (std::vector<std::string>{"item_id=#0", game, "score=120"}));
    EXPECT_EQ(Texts(events[1].parameters),
              (std::vector<std::string>{"item_id=#0", game, "score=7", "amount=9"}));
    EXPECT_EQ(Texts(events[2].parameters),
              (std::vector<std::string>{"item_id=#0", game, "item_name=level_complete", "level=3",
                                        "completition_time=12.5", "game_mode=classic", "difficulty=hard"}));
    AnalyticsStandIn::Instance().Reset();
}

} // namespace
