/*
 * Exercises the static Platform interface: opening web addresses, launching packages, the quit
 * flag and a registry of classes looked up by name. Platform's state outlives a single test, so
 * the fixture resets and configures it before each one and clears it again afterwards. The tests
 * act through Platform calls, then read back what it recorded or what a captured log holds.
 */
#include "engine/platform/Platform.h"

#include "TestEngine.h"

#include <gtest/gtest.h>

namespace {

using engine::Platform;
using engine::StaticMember;

class PlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Reset comes before Configure so that addresses, launches or a quit request from an
        // earlier test are gone.
        Platform::Reset();
        // The first string is what PackageIdentifier returns; the inner list names the packages
        // that count as installed.
        Platform::Configure({"com.zentrix.game", {"com.pelora.app"}, false});
    }
    void TearDown() override {
        Platform::Reset();
        Platform::Configure({});
        // The class registered below holds lambdas that refer to a local of its test, so the entry
        // must not outlive that test for others to find.
        Platform::UnregisterClass("Mervane.Scripts.MervaneBackButton");
    }
};

TEST_F(PlatformTest, OpenUrlIsLoggedAndRecordedWithoutABrowser) {
    testing_support::LogCapture log;
    EXPECT_TRUE(Platform::OpenURL("https://play.google.com/store/apps/details?id=com.zentrix.game"));
    EXPECT_TRUE(Platform::OpenURL("https://example.invalid/b"));
    EXPECT_EQ(Platform::OpenedUrls(),
              (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.zentrix.game",
                                        "https://example.invalid/b"}));
    EXPECT_TRUE(log.Has("https://example.invalid/b"));
    EXPECT_EQ(Platform::PackageIdentifier(), "com.zentrix.game");
}

// Addresses come from settings: only web pages reach the system's handlers.
TEST_F(PlatformTest, OpenUrlRefusesEveryOtherScheme) {
    testing_support::LogCapture log;
    // Seven inputs, including an empty string and an address without a scheme; each must log one
    // refusal, hence the count of 7.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "intent://x#Intent;end",
                            "market://details?id=a", "ssh://host", "", "play.google.com/store"}) {
        EXPECT_FALSE(Platform::OpenURL(url)) << url;
    }
    EXPECT_TRUE(Platform::OpenedUrls().empty());
    EXPECT_EQ(log.Count("only http and https addresses are opened"), 7);
    // The scheme is matched without regard to case, and plain http with a port is accepted.
    EXPECT_TRUE(Platform::OpenURL("HTTP://127.0.0.1:8765/"));
}

TEST_F(PlatformTest, OnlyInstalledPackagesLaunch) {
    struct Case {
        const char* package;
        bool installed;
    };
    for (auto [package, installed] :
         {Case{"com.pelora.app", true}, Case{"com.vantoro.pocketgain", false}, Case{"", false}}) {
        EXPECT_EQ(Platform::IsInstalled(package), installed) << package;
        EXPECT_EQ(Platform::LaunchPackage(package), installed) << package;
    }
    // The two refused launches leave no record.
    EXPECT_EQ(Platform::LaunchedPackages(), std::vector<std::string>{"com.pelora.app"});
}

TEST_F(PlatformTest, QuitIsAFlagUntilReset) {
    EXPECT_FALSE(Platform::IsQuitRequested());
    Platform::RequestQuit();
    EXPECT_TRUE(Platform::IsQuitRequested());
    Platform::Reset();
    EXPECT_FALSE(Platform::IsQuitRequested());
}

TEST_F(PlatformTest, RegisteredClassesAreFoundByNameWithTheirStaticMembers) {
    EXPECT_FALSE(Platform::FindClass("Mervane.Scripts.MervaneBackButton").has_value());

    int clicks = 0;
    // The property runs its getter at each read, so it follows clicks from 0 to 1 once OnClick has
    // run.
    Platform::RegisterClass(
        "Mervane.Scripts.MervaneBackButton",
        {{"globalClicksCount", StaticMember::Property([&] { return engine::Json(clicks); })},
         {"clicksToStopAnimation", StaticMember::Value(3)},
         {"OnClick", StaticMember::Method([&] { ++clicks; })}});

    auto hub = Platform::FindClass("Mervane.Scripts.MervaneBackButton");
    ASSERT_TRUE(hub.has_value());
    EXPECT_EQ(hub->GetStaticInt("globalClicksCount"), 0);
    EXPECT_TRUE(hub->InvokeStatic("OnClick").has_value());
    EXPECT_EQ(hub->GetStaticInt("globalClicksCount"), 1);

    EXPECT_TRUE(hub->SetStatic("clicksToStopAnimation", 5));
    EXPECT_EQ(Platform::FindClass("Mervane.Scripts.MervaneBackButton")->GetStaticInt("clicksToStopAnimation"),
              5)
        << "copies share the member state";
    EXPECT_FALSE(hub->SetStatic("globalClicksCount", 9)) << "read-only property";
    EXPECT_FALSE(hub->InvokeStatic("Missing").has_value());
    // A method can be invoked but has no value to read.
    EXPECT_FALSE(hub->GetStatic("OnClick").has_value());
}

} // namespace
