#include "LoopbackServer.h"
#include "TempDir.h"

#include "engine/json/Json.h"
#include "engine/sdk/analytics/BackendThread.h"
#include "engine/sdk/remoteconfig/RemoteConfigStandIn.h"
#include "engine/sdk/remoteconfig/RemoteValueText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

using namespace engine::sdk;

namespace {

// Serves remote-configuration answers on 127.0.0.1 at a free port.
class ConfigServer : public testing_support::LoopbackServer {
  public:
    ConfigServer() {
        using testing_support::LoopbackRequest;
        // Routes are added before Start, so the server has its answers in place when the first
        // request can arrive.
        Route("/config", [](const LoopbackRequest&) {
            return Answer(200, R"({"fastforward_speed": 50, "inter_delay": 2.5, "show_undo_button": true,
                                "max_placement": "main"})",
                          "application/json");
        });
        Route("/broken",
              [](const LoopbackRequest&) { return Answer(200, "<html>not json</html>", "text/html"); });
        Route("/missing", [](const LoopbackRequest&) { return Answer(404, ""); });
        // Nesting that used to overflow the stack of the backend thread.
        Route("/deep", [](const LoopbackRequest&) {
            return Answer(200, "{\"a\": " + std::string(90000, '[') + std::string(90000, ']') + "}",
                          "application/json");
        });
        Start();
    }
};

class RemoteConfigStandInTest : public ::testing::Test {
  protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        BackendThread::Shutdown();
        RemoteConfigStandIn::Instance().Reset();
    }
    // Fetches from `source` and waits for the completion; returns how the call ended.
    AsyncOutcome Fetch(const std::string& source, const std::filesystem::path& base = {}) {
        RemoteConfigStandInConfig config;
        config.source = source;
        config.baseFolder = base;
        sdk().Configure(config);
        // The callback writes to these locals by reference on another thread, so the function
        // mustn't read them or return before WaitIdle. If the callback never came, onBackend would
        // stay false and fail the check.
        AsyncOutcome outcome = AsyncOutcome::canceled;
        bool onBackend = false;
        sdk().FetchAsync(0, [&](AsyncOutcome o) {
            outcome = o;
            onBackend = BackendThread::IsCurrent();
        });
        BackendThread::WaitIdle();
        EXPECT_TRUE(onBackend);
        return outcome;
    }
    static RemoteConfigStandIn& sdk() { return RemoteConfigStandIn::Instance(); }
};

} // namespace

TEST_F(RemoteConfigStandInTest, HttpSourceServesValuesAndBadAnswersAreFailedFetches) {
    ConfigServer server;
    struct Case {
        std::string path;
        AsyncOutcome outcome;
        LastFetchStatus status;
    };
    // The good answer comes last because the checks after the loop activate its values. The
    // failures before it also show that a bad answer doesn't prevent a later fetch from
    // succeeding.
    for (const Case& c : {Case{"/broken", AsyncOutcome::faulted, LastFetchStatus::failure},
                          Case{"/deep", AsyncOutcome::faulted, LastFetchStatus::failure},
                          Case{"/missing", AsyncOutcome::faulted, LastFetchStatus::failure},
                          Case{"/config", AsyncOutcome::completed, LastFetchStatus::success}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Fetch(server.Url(c.path)), c.outcome);
        EXPECT_EQ(sdk().Info().lastFetchStatus, c.status);
        if (c.status == LastFetchStatus::failure) {
            EXPECT_EQ(sdk().Info().lastFetchFailureReason, FetchFailureReason::error);
        }
    }
    // Fetched values stay inactive until activated; JSON numbers and booleans read as their text.
    sdk().SetDefaults({{"fastforward_speed", std::string("100")}, {"rewarded_count_1", std::string("2")}});
    EXPECT_EQ(sdk().GetValue("fastforward_speed").StringValue(), "100");
    EXPECT_TRUE(sdk().ActivateAsync());
    // Nothing has been fetched since the first activation, so the second has nothing to apply and
    // returns false.
    EXPECT_FALSE(sdk().ActivateAsync());
    EXPECT_EQ(sdk().GetValue("fastforward_speed").StringValue(), "50");
    EXPECT_EQ(sdk().GetValue("fastforward_speed").source(), ValueSource::remoteValue);
    EXPECT_DOUBLE_EQ(sdk().GetValue("inter_delay").DoubleValue(), 2.5);
    EXPECT_TRUE(sdk().GetValue("show_undo_button").BooleanValue());
    // The lookup falls back in steps: a remote value, then a default, and for a key in neither a
    // static value.
    EXPECT_EQ(sdk().GetValue("rewarded_count_1").source(), ValueSource::defaultValue);
    EXPECT_EQ(sdk().GetValue("absent").source(), ValueSource::staticValue);
    // Keys joins the four served keys with the defaults: fastforward_speed is in both but listed
    // once, which leaves five. They are sorted here because their order isn't relied on.
    auto keys = sdk().Keys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"fastforward_speed", "inter_delay", "max_placement",
                                              "rewarded_count_1", "show_undo_button"}));
    // A refused connection is a failed fetch too.
    EXPECT_EQ(Fetch("http://127.0.0.1:1/config"), AsyncOutcome::faulted);
}

TEST_F(RemoteConfigStandInTest, ShippedRemoteConfigurationHoldsEveryKeyWithValuesOfItsType) {
    // This source is a path relative to the base folder rather than a URL. No defaults are set
    // here, so the values checked below must come from the file.
    ASSERT_EQ(Fetch("data/remote_config.json", ZENTRIX_SOURCE_DIR), AsyncOutcome::completed);
    ASSERT_TRUE(sdk().ActivateAsync());
    const std::vector<std::string> ints = {"rewarded_count_1",
                                           "sessionLenghtToInvokeBonusMessage",
                                           "rate_review_show_percentage",
                                           "rate_review_matches_required",
                                           "rate_review_delay",
                                           "fastforward_speed",
                                           "fastforward_delay"};
    const std::vector<std::string> bools = {"isPartOfBonusExperiment", "facebook_login_button_enable",
                                            "block_animation_on_hit", "show_undo_button"};
    const std::vector<std::string> floats = {"inter_delay", "first_inter_delay"};
    for (auto& key : ints)
        EXPECT_TRUE(ParseRemoteInt32(sdk().GetValue(key).StringValue())) << key;
    for (auto& key : floats)
        EXPECT_TRUE(ParseRemoteFloat(sdk().GetValue(key).StringValue())) << key;
    // The raw text must be one of these two words, so other spellings such as 1 or yes in the file
    // would fail.
    for (auto& key : bools) {
        std::string text = sdk().GetValue(key).StringValue();
        EXPECT_TRUE(text == "true" || text == "false") << key;
    }
    EXPECT_EQ(sdk().GetValue("max_placement").source(), ValueSource::remoteValue);
    EXPECT_EQ(sdk().GetValue("fastforward_speed").StringValue(), "100");
    EXPECT_EQ(sdk().GetValue("fastforward_delay").StringValue(), "2000");
    EXPECT_EQ(sdk().GetValue("block_animation_on_hit").StringValue(), "true");
    auto keys = sdk().Keys();
    // One key with this prefix is enough; what follows the prefix is left open.
    EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [](auto& k) { return k.starts_with("adShowCap_"); }));
}
