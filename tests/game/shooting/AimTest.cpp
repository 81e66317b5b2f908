/*
 * Checks how a held finger becomes an aim and when a release becomes a shot, then tests two
 * helpers that need no running game. The aiming tests empty the field, press at a point relative
 * to the launch point, step frames so the input takes effect, and look at Pointer, Arrow, HelpLine
 * and the balls. These are reached through static instances, so the game must be started first.
 * The last two tests build a headless engine of their own.
 */
#include "game/shooting/ShootingFixture.h"

#include "engine/ui/Ui.h"
#include "game/shooting/Arrow.h"
#include "game/shooting/DragTresholdFixer.h"
#include "game/shooting/HelpLine.h"
#include "game/shooting/ShadowRotate.h"

#include <cmath>

namespace game_test {
namespace {

class AimTest : public ShootingFixture {};

// Where the finger is held, relative to the launch point, and what the aim becomes.
struct AimCase {
    const char* name;
    engine::Vector2 offset;
    float angle;
    bool allowed;
};

// Angles are in degrees from straight up, positive to the left, and are held within 85 either way.
// An offset of {-2, 2} gives 45; {3, 0.01} would give about -89.8 and is held at -85. Below the
// launch point the aim stays at the limit on the finger's side, but no shot is allowed.
TEST_F(AimTest, FingerPositionsGiveTheClampedAngleAndWhetherAShotIsAllowed) {
    const AimCase cases[] = {
        {"straight above", {0, 2}, 0, true},
        {"up and left", {-2, 2}, 45, true},
        {"up and right", {1, 1.732f}, -30, true},
        {"far right at the launch height", {3, 0.01f}, -85, true},
        {"below, to the right", {1, -0.3f}, -85, false},
        {"below, to the left", {-1, -0.3f}, 85, false},
    };
    StartOnEmptyField();
    for (const AimCase& c : cases) {
        // LaunchPoint() is read afresh for each case, because the volley of the case before can
        // have moved it.
        PressAt(LaunchPoint() + c.offset);
        h->Frames(1);
        auto& p = *Pointer::instance;
        EXPECT_NEAR(p.lastRotation, c.angle, 0.05f) << c.name;
        EXPECT_NEAR(p.transform().rotation(), c.angle, 0.05f) << c.name;
        EXPECT_EQ(p.isShotAllowed(), c.allowed) << c.name;
        ReleaseAt(LaunchPoint() + c.offset);
        h->Frames(1);
        // One frame after the release the shot may show either as a ball in the container or as
        // isShooting, so both are checked.
        EXPECT_EQ(BallsContainer::instance->childCount() > 0 || ShootHandler::instance->isShooting, c.allowed)
            << c.name << ": a release fires exactly when a shot is allowed";
        ASSERT_TRUE(RunVolleyOut()) << c.name;
        rm().DestroyAllRows();
        h->Frames(2);
    }
}

TEST_F(AimTest, ShotDirectionIsTheUpVectorTurnedByTheAim) {
    StartOnEmptyField();
    EXPECT_NEAR(Pointer::Direction(0).x, 0, 1e-6f);
    EXPECT_NEAR(Pointer::Direction(0).y, 1, 1e-6f);
    Fire(30);
    h->Frames(2); // the launch force acts in the first physics step after the ball is made
    auto balls = Balls();
    ASSERT_EQ(balls.size(), 1u);
    engine::Vector2 v = Body(balls[0])->velocity();
    // Turning up by 30 degrees to the left gives a direction of (-0.5, 0.866), so x is negated to
    // get +30 back from atan2.
    EXPECT_NEAR(std::atan2(-v.x, v.y) * engine::math::RAD2DEG, 30, 0.01f) << "positive angles aim left";
    // launch force × step / mass: 400 / 60 / 0.5
    EXPECT_NEAR(v.Magnitude(), 400.0f / 60.0f / 0.5f, 0.01f);
}

TEST_F(AimTest, AFingerOnAnOnScreenControlNeitherAimsNorFires) {
    StartOnEmptyField();
    const engine::Vector2 above = LaunchPoint() + engine::Vector2{0.5f, 2};
    // A control right where the finger goes.
    auto* canvas = engine::ui::UiFactory::CreateCanvas(h->scene(), "TestCanvas", 50);
    auto* button = engine::ui::UiFactory::CreateButton(canvas->gameObject(), "Blocker", {200, 200},
                                                       engine::Color::White());
    button->GetComponent<engine::ui::RectTransform>()->SetAnchors({0, 1}, {0, 1});
    const engine::Vector2 px = ScreenOf(above);
    button->GetComponent<engine::ui::RectTransform>()->anchoredPosition = {px.x, -px.y};
    h->Frames(1);
    PressAt(above);
    h->Frames(3);
    EXPECT_TRUE(Pointer::instance->isClickUI());
    EXPECT_FALSE(Pointer::instance->isShotAllowed());
    EXPECT_FALSE(Arrow::instance->isShowing);
    ReleaseAt(above);
    h->Frames(3);
    EXPECT_EQ(BallsContainer::instance->childCount(), 0);
    EXPECT_FALSE(ShootHandler::instance->isShooting);
}

TEST_F(AimTest, ArrowAndHelpLineGrowOnlyWhileAShotIsPossible) {
    StartOnEmptyField();
    auto& arrow = *Arrow::instance;
    EXPECT_EQ(arrow.transform().localScale().x, 0) << "the arrow starts at scale zero";
    const engine::Vector2 above = LaunchPoint() + engine::Vector2{0, 2};
    PressAt(above);
    h->Seconds(1);
    EXPECT_TRUE(arrow.isShowing);
    EXPECT_FLOAT_EQ(arrow.transform().localScale().x, arrow.maxScale.x);
    EXPECT_FLOAT_EQ(HelpLine::instance->transform().localScale().y, arrow.maxScale.y);

    // The finger stays down and moves, so the arrow has to shrink back during one and the same
    // press.
    engine::Input::Push(
        {engine::InputEvent::Type::pointerMove, ScreenOf(LaunchPoint() + engine::Vector2{1, -0.2f})});
    h->Seconds(1);
    EXPECT_FALSE(arrow.isShowing) << "a finger below the launch line";
    EXPECT_EQ(arrow.transform().localScale().x, 0);
    ReleaseAt(LaunchPoint() + engine::Vector2{1, -0.2f});
    h->Frames(1);

    Fire(0);
    PressAt(above);
    h->Seconds(0.5);
    ASSERT_GT(BallsContainer::instance->childCount(), 0);
    EXPECT_FALSE(arrow.isShowing) << "balls in flight";
    EXPECT_EQ(arrow.transform().localScale().x, 0);
}

// The expected values follow threshold × dpi / 160, with the old value as the floor: 10 at 480 dpi
// gives 30, 7 at 420 gives 18.375 and so 18, and 10 at 120 would give 7.5 and stays 10.
TEST(DragTresholdFixerTest, ThresholdFollowsTheScreenDensityButNeverShrinks) {
    struct Case {
        float dpi;
        int threshold, expected;
    } cases[] = {{480, 10, 30}, {120, 10, 10}, {160, 10, 10}, {420, 7, 18}};
    for (const Case& c : cases) {
        engine::EngineConfig cfg;
        cfg.dpi = c.dpi;
        testing_support::HeadlessEngine h(cfg);
        auto* system = h.scene().CreateObject("EventSystem")->AddComponent<engine::ui::EventSystem>();
        system->dragThreshold = c.threshold;
        auto* idle = h.scene().CreateObject("Idle");
        idle->AddComponent<engine::ui::EventSystem>()->dragThreshold = c.threshold;
        idle->SetActive(false);
        auto* fixer = h.scene().CreateObject("Fixer")->AddComponent<DragTresholdFixer>();
        h.Frames(1);
        fixer->Fix(); // a second pass leaves adjusted systems alone
        // A second scaling would show here as 90 in place of 30 for the 480 dpi case.
        EXPECT_EQ(system->dragThreshold, c.expected) << c.dpi;
        EXPECT_EQ(idle->GetComponent<engine::ui::EventSystem>()->dragThreshold, c.expected) << "inactive too";
    }
}

TEST(ShadowRotateTest, StripeLiesAlongTheDiagonalOfItsTarget) {
    testing_support::HeadlessEngine h;
    auto* canvas = engine::ui::UiFactory::CreateCanvas(h.scene(), "C", 0);
    auto* target = engine::ui::UiFactory::CreateRect(canvas->gameObject(), "Target", {300, 400});
    auto* img =
        engine::ui::UiFactory::CreateImage(canvas->gameObject(), "Stripe", {10, 12}, engine::Color::White());
    auto* stripe = img->gameObject()->AddComponent<ShadowRotate>();
    stripe->recttr = target;
    stripe->_imgInner = img;
    stripe->_widthCoef = 0.5f;
    stripe->_angleOffset = 10;
    stripe->_color = engine::Color(0, 0, 0, 0.3f);
    h.Frames(1);
    // For a 300 by 400 target the diagonal rises at about 53.13 degrees, plus the offset of 10.
    // Its length is 500, and the width coefficient of 0.5 makes the stripe 250 wide; the height
    // keeps its 12.
    EXPECT_NEAR(img->transform().localRotation(), std::atan2(400.0f, 300.0f) * engine::math::RAD2DEG + 10,
                1e-3f);
    auto* rect = img->GetComponent<engine::ui::RectTransform>();
    EXPECT_NEAR(rect->size().x, 250, 1e-3f);
    EXPECT_NEAR(rect->size().y, 12, 1e-3f);
    EXPECT_EQ(img->color, stripe->_color);
    EXPECT_EQ(ShadowRotate::_shadows, 1);
    h.scene().Destroy(img->gameObject());
    h.Frames(1);
    // The counter is static: once the single stripe is gone it is back at zero and _spr is empty.
    EXPECT_EQ(ShadowRotate::_shadows, 0);
    EXPECT_FALSE(ShadowRotate::_spr);
}

} // namespace
} // namespace game_test
