// The bot answers a login sheet left on screen as a player who declines it.
#include "game/GameFixture.h"

#include "app/Autoplay.h"
#include "engine/sdk/dialogs/NativeDialogsStandIn.h"
#include "engine/sdk/social/SocialSdkStandIn.h"

#include <optional>
#include <sstream>

namespace game_test {
namespace {

using engine::sdk::SocialSdkStandIn;

class AutoplayDialogsTest : public GameFixture {
  protected:
    void TearDown() override {
        SocialSdkStandIn::Instance().Shutdown();
        SocialSdkStandIn::Instance().Reset();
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

} // namespace
} // namespace game_test
