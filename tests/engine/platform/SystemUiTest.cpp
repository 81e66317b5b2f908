// Opening addresses when the settings ask for the browser but no window system is up
// yet (a start-up error, a run that never opens its window): the address is recorded
// and counts as handled; nothing is started.
#include "engine/platform/SystemUi.h"
#include "engine/platform/Platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using engine::Platform;

TEST(SystemUi, WithoutAWindowSystemTheBrowserIsLeftAloneAndTheAddressStillCounts) {
    // With video up, OpenURL would start the desktop's browser: not from a test.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "SDL video is up in this process";
    std::string error;
    EXPECT_TRUE(engine::systemui::OpenInBrowser("https://example.invalid/a", error));
    EXPECT_EQ(error, "");

    Platform::Reset();
    Platform::Configure({"com.zentrix.game", {}, true});
    EXPECT_TRUE(Platform::OpenURL("https://example.invalid/b"));
    // Only web pages go out, browser or not.
    EXPECT_FALSE(Platform::OpenURL("file:///etc/passwd"));
    EXPECT_EQ(Platform::OpenedUrls(), std::vector<std::string>{"https://example.invalid/b"});
    Platform::Reset();
    Platform::Configure({});
}

} // namespace
