// What the reward and purchase buttons tell the player: every button that plays a
// rewarded video carries the video mark (and no other button does), "NO ADS" shows
// that it was bought from then on, across a restart, and the coin counters show a
// reward's coins on the frame they are granted, on the game-over screen and in the shop.
#include "ui/screens/ScreensFixture.h"

#include "engine/render/RenderFixture.h"
#include "engine/sdl/OffscreenPresenter.h"
#include "ui/shop/NoAdsButton.h"

namespace screens_test {
namespace {

class RewardAndPurchaseLooksTest : public ScreensFixture {
  protected:
    // The play triangle of a video mark shown inside `button` (the button active or not).
    engine::ui::Image* VideoMarkIn(const char* button) {
        engine::SceneObject* root = h->scene().FindAny(button);
        if (!root) return nullptr;
        std::vector<engine::ui::Image*> images;
        root->GetComponentsInChildren(images, true);
        for (auto* image : images) {
            if (image->gameObject()->name() != "Play" || image->shape != engine::Shape::triangle) continue;
            bool shown = true;
            for (engine::SceneObject* o = image->gameObject(); o && o != root; o = o->parent())
                shown = shown && o->activeSelf();
            if (shown) return image;
        }
        return nullptr;
    }
    std::string LabelOf(const char* object, const char* label) {
        engine::SceneObject* o = h->scene().FindAny(object);
        if (!o) return "<no " + std::string(object) + ">";
        std::vector<engine::ui::Text*> texts;
        o->GetComponentsInChildren(texts, true);
        for (auto* t : texts)
            if (t->gameObject()->name() == label) return t->text;
        return "<no " + std::string(label) + ">";
    }
    void OpenShopFromTheMenu() {
        ASSERT_TRUE(Click("ShopButton"));
        Pass();
        ASSERT_TRUE(Offered("NoAdsButton"));
    }
};

TEST_F(RewardAndPurchaseLooksTest, EveryRewardedVideoButtonCarriesTheVideoMarkAndNoOtherButtonDoes) {
    TutorialSeen();
    LaunchScreens();
    ASSERT_TRUE(Click("PlayButton"));
    Pass();
    for (const char* reward : {"UndoButton", "GetCoinButton", "CoinPackButton", "OneMoreChanceButton"})
        EXPECT_NE(VideoMarkIn(reward), nullptr) << reward << " plays a video without saying so";
    for (const char* other : {"PauseButton", "TutorialButton", "RestartButton", "HomeButton",
                              "BallShopButton", "NoAdsButton", "PlayButton", "GameOverButton"})
        EXPECT_EQ(VideoMarkIn(other), nullptr) << other << " plays no video";

    // Drawn: on the undo chip the mark's light screen shows in its corner, off the
    // chip's own colour.
    Volley();
    Volley();
    InGameGUI::instance->isButtonUndoAllowed = true;
    ads.rewardedLoaded = true;
    Pass(0.5);
    ASSERT_TRUE(Offered("UndoButton"));
    engine::OffscreenPresenter presenter;
    ASSERT_TRUE(presenter.Render(h->scene(), 0));
    auto* undo = engine::ui::EventSystem::FindActiveButton("UndoButton");
    const engine::Rect chip = undo->GetComponent<engine::ui::RectTransform>()->screenRect();
    engine::SceneObject* markObject = h->scene().FindAny("VideoMark");
    ASSERT_NE(markObject, nullptr);
    const engine::Rect mark = markObject->GetComponent<engine::ui::RectTransform>()->screenRect();
    EXPECT_GT(mark.x + mark.width * 0.5f, chip.x + chip.width * 0.5f) << "on the right half";
    EXPECT_GT(mark.y + mark.height * 0.5f, chip.y + chip.height * 0.5f) << "on the lower half";
    int light = 0;
    for (int y = static_cast<int>(mark.y); y < static_cast<int>(mark.y + mark.height); ++y)
        for (int x = static_cast<int>(mark.x); x < static_cast<int>(mark.x + mark.width); ++x) {
            testing_support::Rgb p = testing_support::PixelAt(presenter.surface(), x, y);
            light += p.r > 220 && p.g > 220 && p.b > 220;
        }
    EXPECT_GT(light, static_cast<int>(mark.width * mark.height * 0.2f)) << "the mark's screen is drawn";
}

TEST_F(RewardAndPurchaseLooksTest, NoAdsShowsItWasBoughtFromThenOnAlsoAfterARestart) {
    TutorialSeen();
    LaunchScreens();
    OpenShopFromTheMenu();
    EXPECT_EQ(LabelOf("NoAdsButton", "Title"), "NO ADS");
    EXPECT_EQ(LabelOf("NoAdsButton", "Subtitle"), "TURN ADS OFF");
    ASSERT_TRUE(Click("NoAdsButton"));
    EXPECT_EQ(LabelOf("NoAdsButton", "Title"), "NO ADS \xE2\x9C\x93") << "on the click itself";
    EXPECT_EQ(LabelOf("NoAdsButton", "Subtitle"), "ADS ARE OFF");
    EXPECT_EQ(store->GetInt("ALLINONE_ADS_ENABLED", 1), 0);

    CloseApp();
    LaunchScreens();
    OpenShopFromTheMenu();
    EXPECT_EQ(LabelOf("NoAdsButton", "Title"), "NO ADS \xE2\x9C\x93") << "after a restart";
    EXPECT_EQ(LabelOf("NoAdsButton", "Subtitle"), "ADS ARE OFF");
}

TEST_F(RewardAndPurchaseLooksTest, TheCoinCountersShowTheRewardOnTheFrameItIsGranted) {
    TutorialSeen();
    LaunchScreens();
    ASSERT_TRUE(Click("PlayButton"));
    Pass();
    score().SetSpecialPoints(7);
    gm().GameOver();
    Pass(0.8);
    if (Offered("GameOverButton")) {
        ASSERT_TRUE(Click("GameOverButton")); // decline the continue offer
        Pass(0.6);
    }
    ASSERT_EQ(Screens(), (Names{"gameOver"}));
    EXPECT_EQ(LabelOf("GameOverGUI", "CoinText"), "7") << "the game-over screen shows the coins";
    ads.rewardedLoaded = true;
    ads.grantReward = true;
    // The fake pays out within the click; the counter shows it on that frame.
    auto* coins = engine::ui::EventSystem::FindActiveButton("GetCoinButton");
    ASSERT_NE(coins, nullptr);
    coins->onClick.Invoke();
    EXPECT_EQ(LabelOf("GameOverGUI", "CoinText"), "27");

    ASSERT_TRUE(Click("BallShopButton"));
    Pass();
    EXPECT_EQ(LabelOf("ShopGUI", "CoinsText"), "27");
    auto* pack = engine::ui::EventSystem::FindActiveButton("CoinPackButton");
    ASSERT_NE(pack, nullptr);
    pack->onClick.Invoke();
    EXPECT_EQ(LabelOf("ShopGUI", "CoinsText"), "47");
}

} // namespace
} // namespace screens_test
