/*
 * Checks the shop from its price rule up to whole sessions of clicking, closing the application
 * and starting again. Most tests fill the preference store, launch a scene, set the coins, open
 * the shop and click buttons by name, in that order, because the shop reads its stored lists at
 * launch. Results are read from several places at once (coins, raw stored text, the skin on the
 * ball, the outlined card), so that these cannot drift apart. Tables that change the store wipe it
 * before each row.
 */
#include "game/shop/ShopFixture.h"

#include "engine/runtime/StateReport.h"
#include "ui/shop/ShopCamera.h"

#include <fstream>
#include <set>

namespace shop_test {
namespace {

// ---- prices ---------------------------------------------------------------------------

TEST(ShopPrices, TierByPlaceInTheShop) {
    // The rows sit on both sides of each price step: indices 0 to 3 cost the base, 4 to 12 twice
    // the base, and from 13 on three times the base. With base 150, index 4 gives 300.
    struct Case {
        int index;
        std::int32_t base, cost;
    } cases[] = {{0, 200, 200},  {3, 200, 200},  {4, 200, 400}, {12, 200, 400},
                 {13, 200, 600}, {40, 200, 600}, {4, 150, 300}, {13, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ShopHandler::SkinCost(c.index, c.base), c.cost)
            << "index " << c.index << " base " << c.base;
}

// The entry at index 0 starts unlocked although it carries a price like the others.
TEST_F(ShopFixture, EntriesArePricedAndOnlyTheFirstIsFree) {
    struct Case {
        std::vector<std::string> names;
        std::vector<std::int32_t> costs;
    } cases[] = {
        {{"ball"}, {}}, // a single sprite makes an empty shop
        {{"ball", "red"}, {200, 200}},
        {{"ball", "red", "blue", "green", "gold"}, {200, 200, 200, 200, 400}},
    };
    for (const auto& c : cases) {
        Launch(Skins(c.names));
        std::vector<std::int32_t> costs;
        std::vector<bool> locked;
        for (auto& e : shop().skinCache()) {
            costs.push_back(e->skinParam().Cost);
            locked.push_back(e->skinParam().IsLocked);
        }
        EXPECT_EQ(costs, c.costs) << c.names.size() << " sprites";
        // Runs over the entries, not the names, so the single sprite row checks nothing here.
        for (size_t i = 0; i < locked.size(); ++i)
            EXPECT_EQ(locked[i], i != 0) << c.names[i];
    }
}

TEST_F(ShopFixture, ShippedSkinsCoverEveryTier) {
    ShopConfig config = ShopConfig::Load(ShopConfig::DefaultFile());
    // Index 13 is the first in the highest tier, so fewer than 14 skins could not show all three
    // prices.
    ASSERT_GE(config.skins.size(), 14u);
    EXPECT_EQ(config.skins.front().name, Skin::DEFAULT_SKIN_NAME);
    Launch(config);
    std::set<std::int32_t> tiers;
    const auto& entries = shop().skinCache();
    ASSERT_EQ(entries.size(), config.skins.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        // The literal 200 also pins the default price in the shipped file: another base there
        // fails this test.
        EXPECT_EQ(entries[i]->skinParam().Cost, ShopHandler::SkinCost(static_cast<int>(i), 200));
        tiers.insert(entries[i]->skinParam().Cost);
    }
    EXPECT_EQ(tiers, (std::set<std::int32_t>{200, 400, 600}));
}

// A name with a comma would split in the stored list, and a taken name would make two
// entries share one identity: both are left out; a bad colour keeps its default.
TEST_F(ShopFixture, SkinsFileKeepsOnlyUsableNames) {
    const auto file = dir / "skins.json";
    {
        std::ofstream out(file);
        out << R"({"defaultSkinCost": 150, "skins": [
            {"name": "ball", "color": "#112233"},
            {"name": "re,d"}, {"name": ""}, {"name": "ball"},
            {"name": "blue", "color": "blue", "mark": "star", "markSize": 0.4}]})";
    }
    // Has to exist before Load, or the messages about dropped entries would be missed.
    testing_support::LogCapture log;
    ShopConfig c = ShopConfig::Load(file);
    EXPECT_EQ(c.defaultSkinCost, 150);
    std::vector<std::string> names;
    for (const auto& s : c.skins)
        names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{"ball", "blue"}));
    EXPECT_EQ(c.skins[0].color, engine::Color::RGBA8(0x11, 0x22, 0x33));
    // "blue" is not in the hex form the first entry uses, so the colour stays white while the skin
    // itself is kept.
    EXPECT_EQ(c.skins[1].color, engine::Color::White());
    EXPECT_EQ(c.skins[1].mark, engine::Shape::star);
    // One message for each dropped entry: the comma, the empty name and the second "ball".
    EXPECT_EQ(log.Count("is left out"), 3);
}

// ---- buying and selecting --------------------------------------------------------------

TEST_F(ShopFixture, BuyingNeedsEnoughCoins) {
    // The panel flag stands for a refused purchase: in those rows the coins, the stored list and
    // the selection stay as they were, and the skin stays locked.
    struct Case {
        std::int32_t coins;
        std::string skin;
        std::int32_t coinsAfter;
        std::string bought, selected;
        bool panel;
    } cases[] = {
        {250, "red", 50, "red,", "red", false},
        {200, "red", 0, "red,", "red", false}, // a price equal to the coins is affordable
        {199, "red", 199, "", "ball", true},
        {400, "gold", 0, "gold,", "gold", false},
        {399, "gold", 399, "", "ball", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skin + " with " + std::to_string(c.coins) + " coins");
        // Otherwise "red" bought in the first row would already be unlocked in the second, and the
        // click would cost nothing.
        store->DeleteAll();
        Launch(FiveSkins());
        score().SetSpecialPoints(c.coins);
        OpenShop();
        Click(c.skin);
        EXPECT_EQ(score().specialPoints(), c.coinsAfter);
        EXPECT_EQ(Stored("__BOUGHTITEMS"), c.bought.empty() ? "<unset>" : c.bought);
        EXPECT_EQ(Skin::SkinCurrentName(), c.selected);
        EXPECT_EQ(Worn(), c.selected);
        EXPECT_EQ(Outlined(), std::vector<std::string>{c.selected});
        EXPECT_EQ(Entry(c.skin)->skinParam().IsLocked, c.panel);
        EXPECT_EQ(PanelShown(), c.panel);
        if (!c.panel) {
            EXPECT_FALSE(store->HasUnsavedChanges()) << "a purchase is committed at once";
        }
    }
}

TEST_F(ShopFixture, TappingAnUnlockedSkinSelectsItWithoutCharging) {
    ::PlayerPrefsManager::SetString("BOUGHTITEMS", "blue,");
    Launch(FiveSkins());
    score().SetSpecialPoints(500);
    OpenShop();
    EXPECT_FALSE(Entry("blue")->skinParam().IsLocked);
    // "ball" can be selected without being in the bought list, and going back to "blue" must not
    // add it a second time.
    for (std::string name : {"blue", "ball", "blue"}) {
        Click(name);
        EXPECT_EQ(Skin::SkinCurrentName(), name);
        EXPECT_EQ(Worn(), name);
        EXPECT_EQ(Outlined(), std::vector<std::string>{name});
    }
    EXPECT_EQ(score().specialPoints(), 500);
    EXPECT_EQ(Stored("__BOUGHTITEMS"), "blue,");
    EXPECT_FALSE(PanelShown());
}

TEST_F(ShopFixture, StoredListsSurviveARestart) {
    Launch(FiveSkins());
    score().SetSpecialPoints(1000);
    OpenShop();
    Click("red");
    Click("blue");
    // "red" is owned by now, so this click only selects: 1000 - 200 - 200 leaves the 600 coins
    // expected after the restart.
    Click("red");
    EXPECT_EQ(Stored("__BOUGHTITEMS"), "red,blue,");
    EXPECT_EQ(Stored("__SHOPITEMTOUSE"), "red");
    // Each stored name ends with a comma, so splitting "red,blue," yields an empty last element.
    // Callers have to cope with it; the state report below leaves it out.
    EXPECT_EQ(ShopHandler::GetBoughtItemsNames(), (std::vector<std::string>{"red", "blue", ""}));
    auto state = engine::StateReport::Collect();
    EXPECT_EQ(state["skin"], "red");
    EXPECT_EQ(state["boughtSkins"], nlohmann::ordered_json::parse(R"(["red","blue"])"));

    // Reopens the store from disk, so what follows sees only what was really saved.
    CloseApp();
    Launch(FiveSkins());
    EXPECT_EQ(score().specialPoints(), 600);
    EXPECT_EQ(Worn(), "red");
    for (std::string name : {"ball", "red", "blue"})
        EXPECT_FALSE(Entry(name)->skinParam().IsLocked) << name;
    for (std::string name : {"green", "gold"})
        EXPECT_TRUE(Entry(name)->skinParam().IsLocked) << name;
    OpenShop();
    EXPECT_EQ(Outlined(), std::vector<std::string>{"red"});
}

// A name inside an already stored name ("red" in "darkred") is still its own purchase:
// it must be stored, or the skin would be locked again after a restart.
TEST_F(ShopFixture, ANameInsideAStoredNameIsStoredToo) {
    ::PlayerPrefsManager::SetString("BOUGHTITEMS", "darkred,");
    Launch(FiveSkins());
    score().SetSpecialPoints(200);
    OpenShop();
    Click("red");
    // The new name goes at the end, and "darkred" stays in the list although this shop has no such
    // skin.
    EXPECT_EQ(Stored("__BOUGHTITEMS"), "darkred,red,");
    CloseApp();
    Launch(FiveSkins());
    EXPECT_FALSE(Entry("red")->skinParam().IsLocked);
    EXPECT_EQ(Worn(), "red");
}

TEST_F(ShopFixture, AStoredNameWithoutSkinLeavesTheFirstSelected) {
    // The empty row leaves the key unset; the other stores a name that no entry has.
    for (std::string stored : {"", "nosuch"}) {
        store->DeleteAll();
        if (!stored.empty()) ::PlayerPrefsManager::SetString("SHOPITEMTOUSE", stored);
        Launch(FiveSkins());
        EXPECT_EQ(Worn(), "ball") << "stored '" << stored << "'";
    }
}

TEST_F(ShopFixture, ReApplySkinFollowsTheStoredName) {
    ::PlayerPrefsManager::SetString("BOUGHTITEMS", "green,");
    Launch(FiveSkins());
    ::PlayerPrefsManager::SetString("SHOPITEMTOUSE", "green");
    // Writing the key alone changes nothing on the ball; the shop has to be told to read it again.
    EXPECT_EQ(Worn(), "ball");
    shop().ReApplySkin();
    EXPECT_EQ(Worn(), "green");
}

// ---- coins and ads ------------------------------------------------------------------------

TEST_F(ShopFixture, CoinPackGivesCoinsOnlyForAWatchedVideo) {
    // The rows without gain separate two cases: no ads manager installed, and a video that ran but
    // reported no reward.
    struct Case {
        const char* what;
        bool useFake, grant;
        std::int32_t gain;
    } cases[] = {
        {"no rewarded video (placeholder ads)", false, false, 0},
        {"video without reward", true, false, 0},
        {"watched video", true, true, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RewardAds ads;
        ads.grantReward = c.grant;
        AdNetworksManager::SetCurrent(c.useFake ? &ads : nullptr);
        Launch(FiveSkins());
        score().SetSpecialPoints(30);
        OpenShop();
        Click("CoinPackButton");
        EXPECT_EQ(score().specialPoints(), 30 + c.gain);
        if (c.gain) {
            EXPECT_FALSE(store->HasUnsavedChanges()) << "a reward is committed at once";
        }
        // The video is requested once whether or not it pays out, so the count must not depend on
        // the grant.
        EXPECT_EQ(ads.shown, c.useFake ? 1 : 0);
        // The engine goes first and the global pointer is cleared next, because the ads object is
        // a local that dies at the end of this row.
        h.reset();
        AdNetworksManager::SetCurrent(nullptr);
    }
}

TEST_F(ShopFixture, NoAdsButtonSwitchesAdsOff) {
    Launch(FiveSkins());
    OpenShop();
    // The fallback of 1 means that a missing key reads as ads enabled, so the 0 after the click
    // proves that the key was written.
    EXPECT_EQ(store->GetInt("ALLINONE_ADS_ENABLED", 1), 1);
    Click("NoAdsButton");
    EXPECT_EQ(store->GetInt("ALLINONE_ADS_ENABLED", 1), 0);
    EXPECT_FALSE(store->HasUnsavedChanges()) << "a purchase is committed at once";
}

// ---- opening and closing -------------------------------------------------------------------

TEST_F(ShopFixture, OpensWithItsCameraAndClosesFromTheBackButton) {
    Launch(FiveSkins());
    // Remembered to show that enabling the shop's own camera does not replace the main one.
    engine::Camera* main = engine::Camera::main();
    auto* screen = GUIScripts::ShopGUI::instance;
    EXPECT_EQ(screen, nullptr); // the screen has not been shown yet
    EXPECT_FALSE(GUIScripts::ShopCamera::instance->currentCamera->enabled());

    OpenShop();
    // Has to be fetched again: the pointer taken before opening was null.
    screen = GUIScripts::ShopGUI::instance;
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->gameObject()->activeInHierarchy());
    EXPECT_TRUE(GUIScripts::ShopCamera::instance->currentCamera->enabled());
    EXPECT_EQ(engine::Camera::main(), main);

    Click("ShopBackButton");
    // The screen is switched off, not destroyed, so the pointer is still usable after closing.
    EXPECT_FALSE(screen->gameObject()->activeInHierarchy());
    EXPECT_FALSE(GUIScripts::ShopCamera::instance->currentCamera->enabled());
}

TEST_F(ShopFixture, NotEnoughCoinsPanelClosesWithItsButton) {
    Launch(FiveSkins());
    OpenShop();
    // No coins are set here; the test relies on a new game starting with fewer than the 200 that
    // "red" costs.
    Click("red");
    ASSERT_TRUE(PanelShown());
    Click("NotEnoughCoinsOkButton");
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(Stored("__BOUGHTITEMS"), "<unset>");
}

} // namespace
} // namespace shop_test
