/*
 * Fires volleys in a running game scene and checks them frame by frame: the gaps between launches,
 * what fast-forward does to balls and gaps, the button that triggers it, the ball label, and the
 * way balls come back and move the launch point. Each test first starts a game on an empty field,
 * and one that needs more than a single ball sets ammos before firing. The tests drive and read
 * shared singletons, chiefly ShootHandler::instance, and advance time themselves, at 60 frames a
 * second.
 */
#include "game/shooting/ShootingFixture.h"

#include "ShellFakes.h"

#include "analytics/FirebaseRemoteConfigController.h"
#include "engine/sdk/analytics/BackendThread.h"
#include "engine/sdk/remoteconfig/RemoteConfigStandIn.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/shooting/AvailableBallsText.h"
#include "game/shooting/Character.h"

#include <fstream>
#include <set>

namespace game_test {
namespace {

class VolleyTest : public ShootingFixture {
  protected:
    // Remote values and the controller's statics do not belong to a scene, so they are reset here;
    // otherwise the factor and delay set by one test could reach the next. The fixture is torn
    // down first and the backend thread stopped before the values it could use are cleared.
    void TearDown() override {
        ShootingFixture::TearDown();
        engine::sdk::BackendThread::Shutdown();
        engine::sdk::RemoteConfigStandIn::Instance().Reset();
        FirebaseRemoteConfigController::ResetStatics();
    }
    // Frame numbers (counted from the release frame) at which each new ball appeared,
    // until firing is over; `each` runs after every frame.
    template <class F> std::vector<int> LaunchFrames(F each) {
        std::vector<int> frames;
        // Balls are told apart by address, so a ball object that came back and was launched again
        // during the same call would not count as new.
        std::set<Ball*> seen;
        // The first two passes run whatever isShooting says, so a flag that rises shortly after
        // the release does not end the loop at once. The limit of 600 frames, ten seconds, stops a
        // volley that never finishes firing.
        for (int f = 0; f < 600 && (f < 2 || ShootHandler::instance->isShooting); ++f) {
            for (Ball* b : Balls())
                if (seen.insert(b).second) frames.push_back(f);
            each(f);
            h->Frames(1);
        }
        return frames;
    }
    std::vector<int> LaunchFrames() {
        return LaunchFrames([](int) {});
    }
    // Frames from the first ball until isShooting fell.
    int FiringFrames(const std::vector<int>& launches, int end) { return end - launches.front(); }
};

TEST_F(VolleyTest, BallsLeaveATenthOfASecondApartAndFiringEndsATenthAfterTheLast) {
    StartOnEmptyField();
    ShootHandler::instance->ammos = 5;
    Fire(0);
    int end = 0;
    auto launches = LaunchFrames([&](int f) {
        // Overwritten on every frame that is still firing, so it ends up one past the last of
        // them. With the first ball at frame 0, the launches fall at 0, 6, 12, 18 and 24, and end
        // is 30.
        if (ShootHandler::instance->isShooting) end = f + 1;
    });
    ASSERT_EQ(launches.size(), 5u);
    for (size_t i = 1; i < launches.size(); ++i)
        EXPECT_EQ(launches[i] - launches[i - 1], 6) << "0.1 s at 60 frames a second";
    EXPECT_EQ(FiringFrames(launches, end), 30) << "isShooting falls 0.5 s after the first ball";
    EXPECT_EQ(ShootHandler::instance->ballsToShoot, 0);
}

TEST_F(VolleyTest, FastForwardDoublesBallsInFlightAndHalvesTheRemainingGaps) {
    StartOnEmptyField();
    ShootHandler::instance->ammos = 5;
    Fire(0);
    std::vector<float> speedsBefore;
    auto launches = LaunchFrames([&](int f) {
        // With launches at 0, 6 and 12, the press falls inside the wait that runs from 12 to 18.
        // That wait finishes at its old length, and the following one takes 3 frames instead of 6.
        if (f == 15) { // 0.25 s after the first ball
            for (Ball* b : Balls())
                speedsBefore.push_back(Body(b)->velocity().Magnitude());
            ShootHandler::instance->Speedup();
            auto balls = Balls();
            // A failed assertion returns from this lambda only; the launch loop around it carries
            // on.
            ASSERT_EQ(balls.size(), speedsBefore.size());
            for (size_t i = 0; i < balls.size(); ++i) {
                // A ball that has not been given its launch speed yet has nothing to double, so it
                // is passed over.
                if (speedsBefore[i] > 0) {
                    EXPECT_NEAR(Body(balls[i])->velocity().Magnitude(), 2 * speedsBefore[i], 1e-3f);
                }
            }
        }
    });
    ASSERT_EQ(launches.size(), 5u);
    EXPECT_EQ(launches[1] - launches[0], 6);
    EXPECT_EQ(launches[2] - launches[1], 6);
    EXPECT_EQ(launches[3] - launches[2], 6) << "the wait running at the press keeps its length";
    EXPECT_EQ(launches[4] - launches[3], 3) << "0.05 s with the default factor";
    h->Frames(2);
    Ball* last = Balls().back();
    // This ball left after the press, so its speed comes from the launch itself: 400 / 60 / 0.5 is
    // about 13.33, and doubled about 26.67.
    EXPECT_NEAR(Body(last)->velocity().Magnitude(), 2 * 400.0f / 60.0f / 0.5f, 0.01f)
        << "twice the launch force";
}

TEST_F(VolleyTest, PressingFastForwardTwiceLeavesBallsAtFourTimesTheirSpeed) {
    StartOnEmptyField();
    Fire(10);
    h->Frames(3);
    Ball* ball = Balls().at(0);
    const float v0 = Body(ball)->velocity().Magnitude();
    ShootHandler::instance->Speedup();
    ShootHandler::instance->Speedup();
    // Each press multiplies the speed the ball has at that moment, so two presses give 2 x 2 = 4
    // while the factor stays 2.
    EXPECT_NEAR(Body(ball)->velocity().Magnitude(), 4 * v0, 1e-3f);
    EXPECT_FLOAT_EQ(ShootHandler::instance->speedUpMultiplier(), 2) << "the factor itself stays speedupCoef";
    EXPECT_TRUE(ball->speededUp);
}

TEST_F(VolleyTest, FastForwardButtonShowsAfterTheDelayHidesOnPressAndWhenNoBallFlies) {
    StartOnEmptyField();
    auto& shooter = *ShootHandler::instance;
    ASSERT_TRUE(shooter._fastForvardTrigger);
    EXPECT_FALSE(shooter.isFastForwardShown());
    Fire(10);
    // The test needs more than four seconds of unbroken flight, because the button is hidden as
    // soon as no ball is flying.
    KeepBallsFlying();
    h->Seconds(1.9);
    EXPECT_FALSE(shooter.isFastForwardShown());
    h->Seconds(0.2);
    ASSERT_TRUE(shooter.isFastForwardShown()) << "after fastforward_delay (2 s) of flight";
    ASSERT_NE(engine::ui::EventSystem::FindActiveButton("FastForwardButton"), nullptr);

    // A press through the input path: one speed-up (the hidden button gets no release).
    const engine::Vector2 c = shooter._fastForvardTrigger->screenCenter();
    const float v = Body(Balls().at(0))->velocity().Magnitude();
    engine::Input::Push({engine::InputEvent::Type::pointerDown, c});
    engine::Input::Push({engine::InputEvent::Type::pointerUp, c});
    // Both pointer events are already queued, so this single frame handles the press and the
    // release together.
    h->Frames(1);
    EXPECT_TRUE(shooter.isSpeedUp());
    EXPECT_FALSE(shooter.isFastForwardShown());
    EXPECT_NEAR(Body(Balls().at(0))->velocity().Magnitude(), 2 * v, 0.05f);

    h->Seconds(2.1);
    EXPECT_TRUE(shooter.isFastForwardShown()) << "shown again after another delay";
    BallsContainer::instance->Reset();
    h->Frames(2);
    EXPECT_FALSE(shooter.isFastForwardShown()) << "hidden whenever no ball is in flight";
}

TEST_F(VolleyTest, RemoteValuesSetTheFactorAndTheDelay) {
    struct Case {
        const char* speed;
        const char* delay;
        float factor;
        double shownAfter;
    } cases[] = {{"50", "500", 1.5f, 0.5}, {"100", "2000", 2.0f, 2.0}, {"300", "250", 4.0f, 0.25}};
    // The speed is a percentage added to the normal one, so "50" gives 1 + 50 / 100 = 1.5, and the
    // delay is in milliseconds, so "500" gives 0.5 s.
    for (const Case& c : cases) {
        testing_support::FakeRemoteValues remote;
        // Filled in before the game is launched, so that the new scene's shooter starts out with
        // these values.
        remote.values = {{"fastforward_speed", c.speed}, {"fastforward_delay", c.delay}};
        StartOnEmptyField();
        EXPECT_FLOAT_EQ(ShootHandler::speedupCoef(), c.factor) << c.speed;
        EXPECT_FLOAT_EQ(ShootHandler::instance->timeToSpeedup(), static_cast<float>(c.shownAfter)) << c.delay;
        Fire(10);
        KeepBallsFlying();
        // The two checks bracket the delay by 0.05 s on either side: for "250" the button is still
        // hidden at 0.20 s and shown at 0.30 s.
        h->Seconds(c.shownAfter - 0.05);
        EXPECT_FALSE(ShootHandler::instance->isFastForwardShown()) << c.delay;
        h->Seconds(0.1);
        EXPECT_TRUE(ShootHandler::instance->isFastForwardShown()) << c.delay;
        // KeepBallsFlying stops the ball from coming back by itself, so the volley is ended by
        // hand before the next case.
        BallsContainer::instance->Reset();
    }
}

TEST_F(VolleyTest, APlusCollectedWhileFiringAddsABallToThatVolleyButNotToTheLabel) {
    StartOnEmptyField();
    ShootHandler::instance->ammos = 3;
    // Straight above the launch point: the first ball reaches it at about 0.2 s, while
    // the third ball still waits to leave.
    Place(RowObject::ObjectType::PLUS, LaunchPoint().x, -0.8f);
    Fire(0);
    // Sampled on every frame of firing, because a wrong count could show only briefly: a label
    // counting down from 3 would reach -1 when the fourth ball leaves.
    std::vector<std::string> labels;
    auto launches = LaunchFrames([&](int) { labels.push_back(AvailableBallsText::instance->text->text); });
    EXPECT_EQ(ShootHandler::instance->ammos, 4);
    EXPECT_EQ(launches.size(), 4u) << "the volley grew by the collected ball";
    for (const auto& l : labels)
        EXPECT_NE(l, "x-1") << "the label never counts below zero";
    ASSERT_TRUE(RunVolleyOut());
    h->Seconds(1.5);
    EXPECT_EQ(AvailableBallsText::instance->text->text, "x4");
    EXPECT_FALSE(AvailableBallsText::instance->isHidden);
}

TEST_F(VolleyTest, OneBallBecomesTheFirstBallAndTheLaunchPointSlidesToWhereItLanded) {
    StartOnEmptyField();
    auto* waiting = MainBall::instance->gameObject();
    Fire(25); // up and left: off the left wall and the ceiling, down to the right
    ASSERT_TRUE(FramesUntil([&] { return !ShootHandler::instance->isShooting; }));
    EXPECT_FALSE(waiting->activeSelf()) << "the waiting ball is hidden once the volley is fired";
    Ball* ball = Balls().at(0);
    ASSERT_TRUE(FramesUntil([&] { return ball->returningToPointer; }, 600));
    // Read at the moment of the crossing; once the volley is over the ball has left the field and
    // its position no longer tells where it landed.
    const float landed = ball->transform().position().x;
    EXPECT_LT(ball->transform().position().y, LaunchPoint().y);
    EXPECT_EQ(Body(ball)->bodyType, engine::BodyType::kinematicBody)
        << "the first ball stops where it crossed";
    EXPECT_EQ(Body(ball)->velocity().Magnitude(), 0);
    EXPECT_TRUE(BottomBound::instance->firstBallReturnedToPointer);
    ASSERT_TRUE(RunVolleyOut());
    // The launch point takes the landing position only after clamping, so a ball that lands close
    // to a wall may leave it short of that spot.
    EXPECT_FLOAT_EQ(LaunchPoint().x, GameBounds::ClampX(landed));
    EXPECT_NE(LaunchPoint().x, 0);
    EXPECT_TRUE(waiting->activeSelf()) << "the waiting ball is back";
    h->Frames(2);
    EXPECT_FLOAT_EQ(Character::instance->transform().position().x, LaunchPoint().x) << "the figure follows";
    EXPECT_FALSE(BottomBound::instance->firstBallReturnedToPointer) << "cleared once the container is empty";
}

TEST_F(VolleyTest, ABallBackWhileTheVolleyIsStillFiringFliesToTheOldLaunchPoint) {
    StartOnEmptyField();
    ShootHandler::instance->ammos = 30; // 3 s of firing
    const engine::Vector2 start = LaunchPoint();
    Fire(20);
    Ball* first = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        for (Ball* b : Balls())
            if (b->returningToPointer) first = b;
        return first != nullptr;
    }));
    // Firing must still be going on here. Once it is over, the first ball back would stop at the
    // line and set the new launch point, as in the test above.
    ASSERT_TRUE(ShootHandler::instance->isShooting);
    ASSERT_TRUE(first->rigidBody && first->coll);
    EXPECT_FALSE(first->rigidBody->enabled() || first->coll->enabled())
        << "a returning ball leaves the physics world (body and collider kept, off, for its next flight)";
    EXPECT_EQ(first->rigidBody->body(), nullptr);
    EXPECT_FALSE(BottomBound::instance->firstBallReturnedToPointer);
    // The Ref reads as empty once the ball is gone, which the raw pointer could not show.
    engine::Ref<Ball> ref(first);
    ASSERT_TRUE(FramesUntil([&] { return !ref; }, 120)) << "it reaches the launch point and vanishes";
    EXPECT_EQ(LaunchPoint().x, start.x) << "no slide while firing";
    ASSERT_TRUE(RunVolleyOut());
    EXPECT_NE(LaunchPoint().x, start.x) << "the first ball after firing moved it";
}

TEST_F(VolleyTest, ABallThatTouchedNothingBelowTheLineIsStillCollected) {
    StartOnEmptyField();
    Fire(0);
    h->Frames(3);
    Ball* ball = Balls().at(0);
    // A ball that comes back during firing does not move the launch point, so the last check only
    // holds once firing is over.
    ASSERT_TRUE(FramesUntil([&] { return !ShootHandler::instance->isShooting; }));
    // Sent down before it touched anything (what a deflector low on the field can do).
    ball->collidedWithSomething = false;
    Body(ball)->MovePosition({1.0f, LaunchPoint().y + 0.2f});
    // Straight down from 0.2 above the line at speed 5, the ball crosses after about 0.04 s. With
    // no sideways speed it lands at x = 1, which is where the launch point has to end up.
    Body(ball)->SetVelocity({0, -5});
    ASSERT_TRUE(RunVolleyOut(5)) << "the volley ends";
    EXPECT_FLOAT_EQ(LaunchPoint().x, 1.0f);
}

TEST_F(VolleyTest, ResetBringsTheCountBackToOneAndTheLabelShowsIt) {
    StartOnEmptyField();
    ShootHandler::instance->ammos = 7;
    // Set by hand with no volley fired, to look like a game restarted in the middle of firing.
    ShootHandler::instance->isShooting = true;
    gm().StartGame();
    EXPECT_EQ(ShootHandler::instance->ammos, 1);
    EXPECT_FALSE(ShootHandler::instance->isShooting);
    h->Frames(1);
    EXPECT_EQ(AvailableBallsText::instance->text->text, "x1");
}

} // namespace
} // namespace game_test
