// A drag across the mid-game ad break: the program's game scene with the program's ads
// layer (the "AD BREAK" countdown, then the full-screen test ad, which closes by
// itself). A finger put down during the countdown and still down when the game comes
// back aims from then on, and its release fires the volley it aims; a press as the
// break ends aims as any other.
#include "ads/AdsFixture.h"

#include "app/GameScene.h"
#include "core/ZentrixPlayerPrefsManager.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneObject.h"
#include "game/rows/RowsManager.h"
#include "game/session/GameBounds.h"
#include "game/session/GameManager.h"
#include "game/shooting/Arrow.h"
#include "game/shooting/Ball.h"
#include "game/shooting/BallsContainer.h"
#include "game/shooting/Pointer.h"
#include "game/shooting/ShootHandler.h"

#include "engine/ui/Ui.h"
#include <cmath>

namespace ads_test {
namespace {

using namespace Zentrix::Scripts;

class AdBreakDragTest : public AdsFixture {
  protected:
    void TearDown() override {
        AdsFixture::TearDown();
        GameBounds::ResetWorldPos();
    }
    void LaunchGame() {
        AdsLayerConfig config = ShippedConfig();
        config.record->_interstitialUnits.adUnit()->intervals.intervals = {}; // an ad whenever asked
        h.reset();
        GameBounds::ResetWorldPos();
        h = std::make_unique<testing_support::HeadlessEngine>();
        MaxSdkStandIn::Instance().Configure(sdkConfig);
        Zentrix::Scripts::PlayerPrefsManager::SetInt("TUTORIALSHOWN", 1);
        BuildAdsLayer(h->scene(), config, engine::PrefsStore::Current());
        BuildConsentLayer(h->scene(), *settings, engine::PrefsStore::Current());
        BuildGameScene(h->scene(), GameSceneConfig{});
        h->Frames(1);
        WaitInitialised();
        h->Seconds(0.7); // the menu appears
        auto* play = engine::ui::EventSystem::FindActiveButton("PlayButton");
        ASSERT_NE(play, nullptr);
        play->onClick.Invoke();
        h->Seconds(1);
        ASSERT_TRUE(Until([&] {
            return inter().loadStatus() == Status::loaded && !RowsManager::instance->isScrollingRows;
        })) << "interstitial "
            << static_cast<int>(inter().loadStatus()) << " rows moving "
            << RowsManager::instance->isScrollingRows << " state "
            << static_cast<int>(GameManager::instance->gameState);
        h->Frames(2);
    }
    engine::Vector2 ScreenOf(engine::Vector2 world) const {
        return engine::Camera::main()->WorldToScreenPoint(engine::Vector3(world));
    }
    // A screen point two units from the launch point, `degrees` from straight up.
    engine::Vector2 AimPoint(float degrees) const {
        const engine::Vector2 launch(Pointer::instance->transform().position());
        return ScreenOf(launch + Pointer::Direction(degrees) * 2.0f);
    }
    void Pointer(engine::InputEvent::Type type, engine::Vector2 at) { engine::Input::Push({type, at}); }
    bool ArrowShown() {
        auto arrows = h->scene().FindAll<Arrow>();
        return !arrows.empty() && arrows.front()->isShowing;
    }
    // The direction of the first fired ball, in degrees from straight up (positive = left).
    std::optional<float> FiredAngle() {
        for (int i = 0; i < 30; ++i) {
            for (auto* c : BallsContainer::instance->gameObject()->children())
                if (auto* body = c->GetComponent<engine::Rigidbody2D>()) {
                    const engine::Vector2 v = body->velocity();
                    if (v.Magnitude() > 0.01f)
                        return std::atan2(-v.x, v.y) * 180.0f / static_cast<float>(M_PI);
                }
            h->Frames(1);
        }
        return std::nullopt;
    }
    LoadingScreenPopup& popup() { return *LoadingScreenPopup::instance(); }

    // A finger put down during the countdown and held until the break ended (with the
    // ad closing by itself, or failing to show) aims from then on and fires on release.
    void HoldThroughTheBreak(bool adShows) {
        sdkConfig.showFailureRate = adShows ? 0 : 1;
        LaunchGame();
        manager().ShowInterstitial("");
        ASSERT_TRUE(popup().State()) << "the ad break shows";
        h->Frames(40);
        ASSERT_TRUE(popup().State());
        ASSERT_FALSE(covered()) << "still counting";
        Pointer(engine::InputEvent::Type::pointerDown, AimPoint(10));
        h->Frames(3);
        EXPECT_FALSE(ArrowShown()) << "nothing aims behind the countdown";
        // The countdown ends; the finger stays down.
        if (adShows) {
            ASSERT_TRUE(PassThroughAd());
        }
        ASSERT_TRUE(Until([&] { return !popup().State(); }, 10));
        Pointer(engine::InputEvent::Type::pointerMove, AimPoint(35));
        h->Frames(3);
        EXPECT_TRUE(ArrowShown()) << "the held finger aims";
        EXPECT_NEAR(Pointer::instance->lastRotation, 35, 1.0f);
        Pointer(engine::InputEvent::Type::pointerUp, AimPoint(35));
        h->Frames(1);
        auto angle = FiredAngle();
        ASSERT_TRUE(angle) << "the release fires";
        EXPECT_NEAR(*angle, 35, 1.5f);
    }
};

TEST_F(AdBreakDragTest, AFingerPutDownDuringTheCountdownAimsOnceTheAdClosed) {
    HoldThroughTheBreak(true);
}

TEST_F(AdBreakDragTest, AFingerPutDownDuringTheCountdownAimsOnceTheAdFailedToShow) {
    HoldThroughTheBreak(false);
}

TEST_F(AdBreakDragTest, AReleaseBehindTheCountdownFiresNothingAndAPressAsTheBreakEndsAims) {
    LaunchGame();
    manager().ShowInterstitial("");
    h->Frames(30);
    // A whole drag behind the countdown is the countdown's.
    Pointer(engine::InputEvent::Type::pointerDown, AimPoint(-20));
    h->Frames(2);
    Pointer(engine::InputEvent::Type::pointerUp, AimPoint(-20));
    h->Frames(2);
    EXPECT_EQ(BallsContainer::instance->childCount(), 0);
    EXPECT_FALSE(ShootHandler::instance->isShooting);
    // Pressed on the first frame the ad is gone (the countdown's panel may still be
    // going), and moved while the game comes back.
    ASSERT_TRUE(PassThroughAd());
    Pointer(engine::InputEvent::Type::pointerDown, AimPoint(-5));
    h->Frames(1);
    ASSERT_TRUE(Until([&] { return !popup().State(); }, 2));
    Pointer(engine::InputEvent::Type::pointerMove, AimPoint(-25));
    h->Frames(2);
    EXPECT_TRUE(ArrowShown());
    Pointer(engine::InputEvent::Type::pointerUp, AimPoint(-25));
    h->Frames(1);
    auto angle = FiredAngle();
    ASSERT_TRUE(angle);
    EXPECT_NEAR(*angle, -25, 1.5f);
}

} // namespace
} // namespace ads_test
