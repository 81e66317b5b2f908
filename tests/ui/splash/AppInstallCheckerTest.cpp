/*
 * Checks how the installer helper picks between starting an installed app and opening its store
 * page, against a simulated platform with a chosen package list. Install sets that list, the
 * checker is called, and the platform's records of launched packages and opened addresses are
 * compared with the expected ones. Platform and store address are shared static state, so the
 * fixture saves both and TearDown puts them back. Tests that look at store pages set the address
 * themselves first.
 */
#include "ui/splash/AppInstallChecker.h"
#include "engine/platform/Platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using Zentrix::Scripts::MervixAPI::AppInstallChecker;

namespace {

constexpr const char* PELORA = "com.pelora.app";
constexpr const char* TANDRIL = "com.vantoro.pocketgain";
// The running game's own package; store pages for an empty id are expected to point here.
constexpr const char* OWN = "com.zentrix.game";

// The platform with a known package list; the previous configuration comes back after.
class AppInstallCheckerTest : public ::testing::Test {
  protected:
    // Both saved values are read while the fixture is constructed, before a test body can change
    // them.
    PlatformConfig saved{Platform::PackageIdentifier(), Platform::InstalledPackages(), false};
    std::string savedStore = AppInstallChecker::storeAddress();

    void Install(std::vector<std::string> packages) {
        // Configure and Reset together give each case empty launch and address records, which the
        // exact list comparisons need when several cases run in one loop.
        Platform::Configure({OWN, std::move(packages), false});
        Platform::Reset();
    }
    void TearDown() override {
        Platform::Configure(saved);
        Platform::Reset();
        AppInstallChecker::SetStoreAddress(savedStore);
    }
};

} // namespace

TEST_F(AppInstallCheckerTest, LaunchStartsAnInstalledAppOrOpensTheStorePageWhenAsked) {
    struct Case {
        const char* name;
        std::vector<std::string> installed;
        std::string bundleId;
        bool isOpenMarket;
        bool launched;
        std::vector<std::string> urls;
    } cases[] = {
        {"installed, market allowed", {PELORA}, PELORA, true, true, {}},
        {"installed, no market", {PELORA, TANDRIL}, TANDRIL, false, true, {}},
        {"missing, market allowed",
         {TANDRIL},
         PELORA,
         true,
         false,
         {"https://play.google.com/store/apps/details?id=com.pelora.app"}},
        {"missing, no market", {TANDRIL}, PELORA, false, false, {}},
        {"no id, market allowed",
         {PELORA},
         "",
         true,
         false,
         {"https://play.google.com/store/apps/details?id=com.zentrix.game"}},
    };
    // Set once for the whole loop; Install leaves the store address alone.
    AppInstallChecker::SetStoreAddress("https://play.google.com");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Install(c.installed);
        // The result tells whether an app was started. A missing package gives false even when its
        // store page was opened in its place.
        EXPECT_EQ(AppInstallChecker::Launch(c.bundleId, c.isOpenMarket), c.launched);
        EXPECT_EQ(Platform::LaunchedPackages(),
                  c.launched ? std::vector<std::string>{c.bundleId} : std::vector<std::string>{});
        EXPECT_EQ(Platform::OpenedUrls(), c.urls);
    }
}

TEST_F(AppInstallCheckerTest, StorePagesPercentEncodeThePackageId) {
    AppInstallChecker::SetStoreAddress("https://play.google.com");
    EXPECT_EQ(AppInstallChecker::StorePageUrl("a.b-c_d~e"),
              "https://play.google.com/store/apps/details?id=a.b-c_d~e");
    // Left raw, "&" would begin another query parameter and cut the id to "a". Letters, dots,
    // hyphens, underscores and tildes pass unchanged, as the check above shows.
    EXPECT_EQ(AppInstallChecker::StorePageUrl("a&b=c/d?e"),
              "https://play.google.com/store/apps/details?id=a%26b%3Dc%2Fd%3Fe");
}

TEST_F(AppInstallCheckerTest, InstallationFollowsThePackageListAndStorePagesUseTheStoreSetting) {
    Install({PELORA});
    EXPECT_TRUE(AppInstallChecker::CheckAppInstallation(PELORA));
    EXPECT_FALSE(AppInstallChecker::CheckAppInstallation(TANDRIL));
    // An empty id counts as not installed, although OpenStore below accepts it and falls back to
    // the game's own page.
    EXPECT_FALSE(AppInstallChecker::CheckAppInstallation(""));

    AppInstallChecker::SetStoreAddress("https://store.example.test");
    AppInstallChecker::OpenStore(TANDRIL);
    AppInstallChecker::OpenStore("");
    EXPECT_EQ(
        Platform::OpenedUrls(),
        (std::vector<std::string>{"https://store.example.test/store/apps/details?id=com.vantoro.pocketgain",
                                  "https://store.example.test/store/apps/details?id=com.zentrix.game"}));
    // OpenStore goes to the store without starting anything, whatever the id.
    EXPECT_TRUE(Platform::LaunchedPackages().empty());
}
