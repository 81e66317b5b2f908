// The social login button on the program's own main menu, over the social SDK stand-in:
// when it shows, what each way a login ends does, and the app activations.
#include "ShellFakes.h"
#include "ui/screens/ScreensFixture.h"

#include "engine/sdk/dialogs/NativeDialogsStandIn.h"
#include "engine/sdk/social/SocialSdkStandIn.h"
#include "prompts/QvFacebookLoginButton.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace screens_test {
namespace {

using engine::sdk::NativeDialogsStandIn;
using engine::sdk::SocialAnswer;
using engine::sdk::SocialSdkStandIn;

constexpr const char* BUTTON = "FacebookLoginButton";

class QvFacebookLoginButtonTest : public ScreensFixture {
  protected:
    testing_support::FakeRemoteValues remote;
    testing_support::FakeProgressStats stats;
    SocialSdkStandIn& social = SocialSdkStandIn::Instance();
    NativeDialogsStandIn& dialogs = NativeDialogsStandIn::Instance();

    void SetUp() override {
        ScreensFixture::SetUp();
        social.Reset();
        dialogs.Reset();
    }
    void TearDown() override {
        h.reset();
        dialogs.Reset();
        social.Reset();
        ScreensFixture::TearDown();
    }
    // The main menu with the remote switch on and the remote values in.
    void LaunchWithSwitchOn(engine::sdk::SocialSdkStandInConfig config = {}) {
        social.Configure(config);
        remote.values[QvFacebookLoginButton::KEY_REMOTE_STATE] = "true";
        LaunchScreens();
    }
    int StoredLogins() { return store->GetInt(QvFacebookLoginButton::LOGINS_COUNT_KEY, 0); }
};

TEST_F(QvFacebookLoginButtonTest, HiddenUntilTheRemoteValuesArriveThenShownByTheSwitchAndTheLoginCount) {
    struct Case {
        const char* what;
        std::optional<std::string> remoteSwitch; // nullopt: the remote values lack the key
        int logins;
        bool shown;
    };
    const Case cases[] = {
        {"switch on, never logged in", "true", 0, true},
        {"switch off", "false", 0, false},
        {"switch on, logged in before", "true", 1, false},
        {"no remote value: the scene's default (off)", std::nullopt, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        remote.values.clear();
        remote.waiting.clear();
        remote.updated = false;
        store->DeleteAll(); // no saved game from the row before
        if (c.remoteSwitch) remote.values[QvFacebookLoginButton::KEY_REMOTE_STATE] = *c.remoteSwitch;
        store->SetInt(QvFacebookLoginButton::LOGINS_COUNT_KEY, c.logins);
        LaunchScreens();
        Pass(2);
        EXPECT_FALSE(Offered(BUTTON)) << "before the remote values";
        remote.Update();
        h->Frames(1);
        EXPECT_EQ(Offered(BUTTON), c.shown) << "after the remote values";
        // Back from a game: the menu checks again and agrees.
        ASSERT_TRUE(Click("PlayButton"));
        Pass(1);
        gui().ShowMainMenuGUI();
        Pass(1);
        EXPECT_EQ(Offered(BUTTON), c.shown) << "back on the menu";
    }
}

TEST_F(QvFacebookLoginButtonTest, OnlyALoginWithATokenCountsReportsAndHidesTheButtonForGood) {
    struct Case {
        const char* what;
        SocialAnswer answer;
        bool autoAnswer;
        std::function<bool(NativeDialogsStandIn&)> close; // how the player ends the sheet, if at all
        bool token;
    };
    auto press = [](const char* label) {
        return [label](NativeDialogsStandIn& d) { return d.Press(label); };
    };
    const Case cases[] = {
        {"Continue", SocialAnswer::token, false, press(SocialSdkStandIn::CONTINUE), true},
        {"Cancel", SocialAnswer::token, false, press(SocialSdkStandIn::CANCEL), false},
        {"the back key", SocialAnswer::token, false, [](NativeDialogsStandIn& d) { return d.Dismiss(); },
         false},
        {"the login fails", SocialAnswer::error, false, nullptr, false},
        {"the sheet cancels by itself", SocialAnswer::cancel, true, nullptr, false},
        {"the sheet continues by itself", SocialAnswer::token, true, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store->DeleteKey(QvFacebookLoginButton::LOGINS_COUNT_KEY);
        stats.customStats.clear();
        engine::sdk::SocialSdkStandInConfig config;
        config.answer = c.answer;
        config.autoAnswer = c.autoAnswer;
        LaunchWithSwitchOn(config);
        ASSERT_TRUE(Offered(BUTTON));
        ASSERT_TRUE(Click(BUTTON));
        // A second click while the login is on its way starts no second one.
        ASSERT_TRUE(Click(BUTTON));
        Pass(0.5);
        EXPECT_EQ(social.loginCount(), 1);
        EXPECT_EQ(social.isSheetShowing(), c.answer != SocialAnswer::error);
        if (c.close) {
            ASSERT_TRUE(c.close(dialogs));
        }
        Pass(1.5);
        EXPECT_FALSE(social.isSheetShowing());
        EXPECT_FALSE(dialogs.IsShowing());
        EXPECT_EQ(StoredLogins(), c.token ? 1 : 0);
        using Stats = std::map<std::string, std::string>;
        EXPECT_EQ(stats.customStats.size(), c.token ? 1u : 0u);
        if (c.token) {
            EXPECT_EQ(stats.customStats.front(), std::make_pair(Stats{{"type", "fb_login"}}, true));
        }
        EXPECT_EQ(Offered(BUTTON), !c.token);
        social.Reset();
    }

    // The count was on disk at once: the next start reads it and keeps the button hidden.
    CloseApp();
    EXPECT_EQ(StoredLogins(), 1);
    LaunchWithSwitchOn();
    Pass(1);
    EXPECT_FALSE(Offered(BUTTON));
}

TEST_F(QvFacebookLoginButtonTest, TheSdkHearsOfAnAppActivationOnCreationAndOnEveryResume) {
    LaunchWithSwitchOn();
    EXPECT_TRUE(social.IsInitialized());
    EXPECT_EQ(social.activationCount(), 1);
    for (int resume = 1; resume <= 2; ++resume) {
        h->engine.SetPaused(true);
        h->Frames(1);
        EXPECT_EQ(social.activationCount(), resume);
        h->engine.SetPaused(false);
        h->Frames(1);
        EXPECT_EQ(social.activationCount(), resume + 1);
    }
}

} // namespace
} // namespace screens_test
