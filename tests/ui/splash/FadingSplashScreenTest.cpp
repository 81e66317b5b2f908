#include "TestEngine.h"

#include "app/SplashScene.h"
#include "engine/runtime/StateReport.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"
#include "ui/splash/FadingSplashScreen.h"

#include <gtest/gtest.h>

#include <optional>

using namespace engine;
using testing_support::HeadlessEngine;
using Zentrix::Scripts::SplashSceneConfig;
using Zentrix::Scripts::SplashScreen::FadingSplashScreen;

namespace {

constexpr const char* TARGET = "SplashTestTarget";
constexpr double FRAME = 1.0 / 60;

// The splash over a stand-in game scene that records the game time it was built at.
struct Splash {
    static inline std::optional<double> builtAt;
    HeadlessEngine h;
    SplashSceneConfig config;
    FadingSplashScreen* splash = nullptr;

    explicit Splash(float minWait = 5) {
        builtAt.reset();
        Scene::RegisterScene(TARGET, [](Scene& s) {
            builtAt = Time::timeAsDouble();
            s.CreateObject("TargetMarker");
        });
        config.gameSceneName = TARGET;
        config.minWaitTimeBeforeChangeScene = minWait;
        Zentrix::Scripts::BuildSplashScene(h.scene(), config);
        splash = h.scene().FindFirst<FadingSplashScreen>();
    }
    bool Showing() { return h.scene().Find("FadingSplashScreen") != nullptr; }
    // Runs frames until the target scene is built (at most `limit` seconds).
    void RunUntilBuilt(double limit) {
        for (int i = 0; i < static_cast<int>(limit * 60) && !builtAt; ++i)
            h.Frames(1);
    }
};

void ExpectColorNear(Color actual, Color expected, const char* what, double at) {
    EXPECT_NEAR(actual.r, expected.r, 0.01f) << what << " at " << at << " s";
    EXPECT_NEAR(actual.g, expected.g, 0.01f) << what << " at " << at << " s";
    EXPECT_NEAR(actual.b, expected.b, 0.01f) << what << " at " << at << " s";
    EXPECT_NEAR(actual.a, expected.a, 0.01f) << what << " at " << at << " s";
}

} // namespace

// The game scene is loaded but held at 0.9 while the splash shows; it replaces the
// splash at the minimum time, or as soon as its load finishes when that is later.
TEST(FadingSplashScreen, GameSceneActivatesAtTheMinimumTimeAndNotBeforeItsLoadFinished) {
    struct Case {
        float minWait;
        double activatesAt; // game time of the frame the target is built in
    } cases[] = {
        {5.0f, 5.0}, {1.5f, 1.5}, {0.0f, 2 * FRAME}, // the load itself takes until the third frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minWait);
        Splash s(c.minWait);
        ASSERT_NE(s.splash, nullptr);
        s.h.Frames(1);
        ASSERT_TRUE(s.splash->async);
        if (c.minWait >= 1) {
            s.h.Seconds(c.minWait - 0.1);
            EXPECT_FLOAT_EQ(s.splash->async->progress, 0.9f) << "loaded in the background";
            EXPECT_FALSE(s.splash->async->allowSceneActivation);
            EXPECT_FALSE(s.splash->async->isDone);
            EXPECT_FALSE(Splash::builtAt) << "held back while the splash shows";
            EXPECT_TRUE(s.Showing());
        }
        s.RunUntilBuilt(c.minWait + 1);
        ASSERT_TRUE(Splash::builtAt);
        EXPECT_GE(*Splash::builtAt, c.activatesAt - 1e-4);
        EXPECT_LE(*Splash::builtAt, c.activatesAt + FRAME + 1e-4);
        EXPECT_FALSE(s.Showing()) << "the game scene replaced the splash";
        EXPECT_NE(s.h.scene().Find("TargetMarker"), nullptr);
    }
}

// Both fades run 2 s of game time: the backgrounds trade colours (each starts in the
// other's authored colour) and the logo goes from transparent to its own alpha.
TEST(FadingSplashScreen, FadesTradeTheBackgroundColoursAndRevealTheLogoOverTwoSeconds) {
    Splash s;
    const Color c1 = s.config.color1, c2 = s.config.color2;
    const double keyTimes[] = {FRAME, 0.5, 1.0, 1.5, 2.0, 3.0};
    double now = 0;
    for (double at : keyTimes) {
        s.h.Seconds(at - now);
        now = at;
        const float t = static_cast<float>(std::min(1.0, at / s.splash->fadeTime));
        ExpectColorNear(s.splash->screen1->color, Color::Lerp(c2, c1, t), "screen1", at);
        ExpectColorNear(s.splash->screen2->color, Color::Lerp(c1, c2, t), "screen2", at);
        EXPECT_NEAR(s.splash->logo->color.a, t, 0.01f) << "logo at " << at << " s";
    }
    EXPECT_EQ(s.splash->screen1->color, c1) << "ends exactly on the authored colours";
    EXPECT_EQ(s.splash->screen2->color, c2);
    EXPECT_EQ(s.splash->logo->color, s.config.logoColor);
    EXPECT_EQ(s.splash->color1, c1);
    EXPECT_EQ(s.splash->color2, c2);
}

// "splash" joins the `screens` array of the state line (after what others report
// there) while the splash shows, and leaves it with the splash.
TEST(FadingSplashScreen, StateLineListsTheSplashWhileItShows) {
    struct Case {
        const char* name;
        std::optional<nlohmann::ordered_json> earlier; // what a provider registered first wrote
        nlohmann::ordered_json expected;
    } cases[] = {
        {"alone", std::nullopt, {"splash"}},
        {"after another screen", nlohmann::ordered_json{"mainMenu"}, {"mainMenu", "splash"}},
        {"after none", nlohmann::ordered_json::array(), {"splash"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int other = -1;
        if (c.earlier)
            other =
                StateReport::Add("test", [v = *c.earlier](nlohmann::ordered_json& st) { st["screens"] = v; });
        {
            Splash s;
            s.h.Frames(1);
            EXPECT_EQ(StateReport::Collect()["screens"], c.expected);
            s.RunUntilBuilt(6);
            auto after = StateReport::Collect();
            EXPECT_EQ(after.value("screens", nlohmann::ordered_json::array()),
                      c.earlier.value_or(nlohmann::ordered_json::array()));
        }
        if (other >= 0) StateReport::Remove(other);
    }
}
