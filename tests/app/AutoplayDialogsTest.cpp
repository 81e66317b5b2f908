// The bot answers the review card and the login sheet as a player who declines them
// (their own answering off, as in a benchmark), and plays on.
#include "game/GameFixture.h"

#include "app/Autoplay.h"
#include "engine/sdk/dialogs/NativeDialogsStandIn.h"
#include "engine/sdk/review/StoreReviewStandIn.h"
#include "engine/sdk/social/SocialSdkStandIn.h"

#include <optional>
#include <sstream>

namespace game_test {
namespace {

using engine::sdk::SocialSdkStandIn;
using engine::sdk::StoreReviewStandIn;

class AutoplayDialogsTest : public GameFixture {
  protected:
    void TearDown() override {
        SocialSdkStandIn::Instance().Shutdown();
        SocialSdkStandIn::Instance().Reset();
        StoreReviewStandIn::Instance().Shutdown();
        StoreReviewStandIn::Instance().Reset();
        engine::sdk::NativeDialogsStandIn::Instance().Reset();
        GameFixture::TearDown();
    }
};

TEST_F(AutoplayDialogsTest, TheBotCancelsALoginSheetAndPlaysTheGame) {
    Launch(BricksOnly(), 3);
    auto& social = SocialSdkStandIn::Instance();
    engine::sdk::SocialSdkStandInConfig config;
    config.autoAnswer = false; // the sheet waits for the player
    social.Configure(config);
    std::optional<engine::sdk::LoginResult> result;
    social.LogInWithReadPermissions({"public_profile"}, [&](engine::sdk::LoginResult r) { result = r; });
    for (int i = 0; i < 120 && !social.isSheetShowing(); ++i)
        h->Frames(1);
    ASSERT_TRUE(social.isSheetShowing());

    std::ostringstream out;
    EXPECT_EQ(RunAutoplay(h->engine, 1, out), 0);
    ASSERT_TRUE(result.has_value()) << "the sheet was answered";
    EXPECT_TRUE(result->cancelled);
    EXPECT_FALSE(result->accessToken.has_value()) << "no login";
    EXPECT_NE(out.str().find("\"score\""), std::string::npos) << "the game was played: " << out.str();
}

// The card's first buttons are the stars, which only choose and show the card again: a
// bot that pressed the first button never played on.
TEST_F(AutoplayDialogsTest, TheBotSaysNotNowToTheReviewCardAndPlaysTheGame) {
    Launch(BricksOnly(), 3);
    auto& review = StoreReviewStandIn::Instance();
    engine::sdk::StoreReviewStandInConfig config;
    config.autoAnswer = false; // the card waits for the player
    review.Configure(config);
    std::optional<engine::sdk::ReviewFlowResult> result;
    review.RequestReviewInfo([&](engine::sdk::ReviewError, engine::sdk::ReviewInfo info) {
        review.LaunchReviewFlow(info, [&](engine::sdk::ReviewFlowResult r) { result = r; });
    });
    for (int i = 0; i < 120 && !review.isCardShowing(); ++i)
        h->Frames(1);
    ASSERT_TRUE(review.isCardShowing());

    std::ostringstream out;
    EXPECT_EQ(RunAutoplay(h->engine, 1, out), 0);
    ASSERT_TRUE(result.has_value()) << "the card was answered";
    EXPECT_TRUE(result->isDone);
    EXPECT_EQ(review.submittedStars(), 0) << "declined: no stars";
    EXPECT_FALSE(review.isCardShowing());
    EXPECT_NE(out.str().find("\"score\""), std::string::npos) << "the game was played: " << out.str();
}

} // namespace
} // namespace game_test
