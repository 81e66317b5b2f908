/*
 * Takes the game through its states: menu, running game, game over and the second chance offered
 * for a rewarded video. GameOver either ends the run, clearing the save, showing the final screen
 * and requesting an interstitial, or shows the offer, whose outcome then resumes or ends the game.
 * The ads double decides the path through its loaded and reward flags and counts the requests
 * made. These flags and the offer panel must be set before GameOver is called.
 */
#include "game/GameFixture.h"

#include "ShellFakes.h"

#include "engine/time/Time.h"
#include "game/session/OneMoreChanceController.h"
#include "ui/GUIManager.h"

#include <thread>

namespace game_test {
namespace {

using State = GameManager::GameState;

class GameManagerTest : public GameFixture {};

TEST_F(GameManagerTest, SceneStartsInMenuAndNothingSpawnsThere) {
    Launch();
    EXPECT_EQ(gm().gameState, State::menu);
    h->Seconds(1);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(score().score(), 0);
}

TEST_F(GameManagerTest, StartGameResetsAtOnceAndTheFirstRowComesOneFrameLater) {
    Launch();
    Start();
    Volley();
    // Moves the ammo away from its starting value and the banner count to zero, so the checks
    // after the restart show what the restart itself did.
    ShootHandler::instance->ammos = 4;
    ads.banners = 0;

    gm().StartGame();
    // No frame has run since StartGame, so these checks prove that the reset happens inside the
    // call and not in a later update.
    EXPECT_EQ(gm().gameState, State::game);
    EXPECT_EQ(score().score(), 0);
    EXPECT_EQ(ShootHandler::instance->ammos, 1);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(ads.banners, 1);

    h->Frames(1);
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(score().score(), 1);
    h->Frames(1); // the bricks take their life before their first frame
    for (auto& o : Rows()[0]->rowObjects)
        if (auto* brick = o->GetComponent<Brick>()) {
            EXPECT_EQ(brick->life, 1);
            EXPECT_FALSE(brick->isDoubleLife);
        }
}

TEST_F(GameManagerTest, EveryVolleyRequestsMidGameOnceAfterThreeTenthsEvenOutsideGame) {
    Launch();
    Start();
    // Plays a volley by hand so the test can stop in the middle of it. The wait begins while
    // shooting, lasts as long as a ball is in the container and ends after the ball is destroyed.
    ShootHandler::instance->isShooting = true;
    auto* ball = h->scene().CreateObject("Ball", BallsContainer::instance->gameObject());
    h->Frames(1);
    EXPECT_TRUE(gm().IsWaitShootingEnd());
    ShootHandler::instance->isShooting = false;
    h->Frames(3);
    EXPECT_TRUE(gm().IsWaitShootingEnd()) << "still waiting for the last ball";
    h->scene().Destroy(ball);
    h->Frames(2);
    EXPECT_FALSE(gm().IsWaitShootingEnd());
    gm().gameState = State::gameover;
    gm().StartGame(); // a restart does not cancel the waiting request
    // Ten frames are still short of the delay, so the request is pending here and comes in the
    // next 0.3 s.
    h->Frames(10);
    EXPECT_EQ(ads.Count("mid_game"), 0);
    h->Seconds(0.3);
    EXPECT_EQ(ads.Count("mid_game"), 1);
    // Two more seconds show that the request is not repeated.
    h->Seconds(2);
    EXPECT_EQ(ads.Count("mid_game"), 1);
}

TEST_F(GameManagerTest, GameOverWithoutVideoEndsOnceWithTheGameOverScreen) {
    testing_support::FakeReviewPrompt review;
    Launch();
    Start();
    Volley();
    // A save has to exist before the game ends, or finding it empty afterwards would prove
    // nothing.
    ASSERT_FALSE(save().json.empty());
    gm().GameOver();
    // The second call finds the game already over and must add nothing: the request and review
    // counts below stay at one.
    gm().GameOver();
    EXPECT_EQ(gm().gameState, State::gameover);
    EXPECT_TRUE(save().json.empty());
    EXPECT_FALSE(save().IsSaveAvailable());
    EXPECT_TRUE(GUIScripts::GUIManager::instance->isGameOverGUIShown());
    EXPECT_EQ(ads.Count(""), 1) << "one interstitial request per lost game";
    EXPECT_EQ(review.checks, (std::vector<std::pair<bool, float>>{{true, 0.0f}})) << "one rate-us event";
    h->Seconds(3);
    EXPECT_EQ(gm().gameState, State::gameover) << "stays until a restart";
}

TEST_F(GameManagerTest, TakingTheChanceRemovesTheTwoLowestRowsAndPlayGoesOn) {
    Launch();
    Start();
    Volley();
    Volley();
    Volley();
    // Differs from the 1 a new game starts with, so the later check can tell continuing from
    // restarting.
    ShootHandler::instance->ammos = 3;
    // One row from the start and three from the volleys, oldest first. The oldest have moved down
    // furthest, so before[0] and before[1] are the two that must go.
    std::vector<Row*> before = Rows();
    ASSERT_EQ(before.size(), 4u);
    const int scoreBefore = score().score();

    // A loaded video is what turns the coming game over into an offer. Without one the final
    // screen follows directly.
    ads.rewardedLoaded = true;
    auto* chance = OneMoreChanceController::instance();
    chance->_panel = h->scene().CreateObject("OneMoreChancePanel");
    // The panel starts hidden, so its active state tells whether the offer was shown.
    chance->_panel->SetActive(false);
    gm().GameOver();
    EXPECT_TRUE(chance->_panel->activeSelf()) << "the offer shows";
    EXPECT_FALSE(GUIScripts::GUIManager::instance->isGameOverGUIShown());
    EXPECT_EQ(ads.Count(""), 0);

    chance->ChanceUse();
    EXPECT_EQ(ads.rewardedShown, 1);
    // The ads double settles the reward within the call, so the game is running again before
    // another frame.
    EXPECT_EQ(gm().gameState, State::game);
    h->Frames(1);
    std::vector<Row*> after = Rows();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before[2]);
    EXPECT_EQ(after[1], before[3]);
    EXPECT_EQ(score().score(), scoreBefore);
    EXPECT_EQ(ShootHandler::instance->ammos, 3);
    h->Seconds(2);
    EXPECT_EQ(Rows().size(), 2u) << "no new row before the next volley";
    // GameOver emptied the save, and continuing does not restore it. Until the next volley ends
    // there is nothing recorded to resume from.
    EXPECT_TRUE(save().json.empty()) << "recorded again only after the next turn";
    Volley();
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_FALSE(save().json.empty());
}

TEST_F(GameManagerTest, AFailedChanceEndsTheGameAsWithoutVideo) {
    Launch();
    Start();
    ads.rewardedLoaded = true;
    // The video is available but gives no reward, so the offer appears and then fails once it is
    // taken.
    ads.grantReward = false;
    auto* chance = OneMoreChanceController::instance();
    chance->_panel = h->scene().CreateObject("OneMoreChancePanel");
    chance->_panel->SetActive(false);
    gm().GameOver();
    chance->ChanceUse();
    EXPECT_EQ(gm().gameState, State::gameover);
    EXPECT_TRUE(GUIScripts::GUIManager::instance->isGameOverGUIShown());
    EXPECT_EQ(ads.Count(""), 1);
    EXPECT_FALSE(chance->_panel->activeSelf());
}

TEST_F(GameManagerTest, BrickHitSwitchReadsTheRegisteredDefaultOnEveryThread) {
    Launch();
    EXPECT_TRUE(gm().IsShowBrickHit()) << "registered default \"true\" beats the reader's false";
    // Starts as false, so the final check passes only if the other thread really read true.
    bool onOtherThread = false;
    // Joining at once makes the result visible here and keeps the captured local alive for as long
    // as the thread uses it.
    std::thread([&] { onOtherThread = gm().IsShowBrickHit(); }).join();
    EXPECT_TRUE(onOtherThread);
}

TEST_F(GameManagerTest, AfterAContinueTheNextGameOverOfTheRunGoesStraightToTheGameOverScreen) {
    Launch();
    auto* chance = OneMoreChanceController::instance();
    Start(); // (the controller has set its count up before its first frame)
    ads.rewardedLoaded = true;
    chance->_panel = h->scene().CreateObject("OneMoreChancePanel");
    chance->_panel->SetActive(false);
    gm().GameOver();
    chance->ChanceUse();
    ASSERT_EQ(gm().gameState, State::game);
    EXPECT_EQ(chance->chancesAvailable(), 0);
    Volley();
    // The video is still marked as loaded, so it is the used-up count of 0 that withholds the
    // second offer.
    gm().GameOver();
    EXPECT_FALSE(chance->_panel->activeSelf()) << "no second offer in the same run";
    EXPECT_TRUE(GUIScripts::GUIManager::instance->isGameOverGUIShown());
    // Ending the run refills the count from 0 to 1, before any restart.
    EXPECT_EQ(chance->chancesAvailable(), 1) << "the next run starts with a full count";
}

TEST_F(GameManagerTest, ChanceCountsAndTheDebugModeFollowTheController) {
    Launch();
    auto* chance = OneMoreChanceController::instance();
    chance->_chancesPerTry = 120;
    // OnStart is called by hand to work the count out again from the changed setting: 120 is
    // treated as endless, 1 as a plain count. The second call must also undo the endless mode set
    // by the first.
    chance->OnStart();
    EXPECT_TRUE(chance->_isInfiniteChances);
    EXPECT_EQ(chance->chancesAvailable(), OneMoreChanceController::INFINITE_CHANCES);
    chance->_chancesPerTry = 1;
    chance->OnStart();
    EXPECT_EQ(chance->chancesAvailable(), 1);

    // Debug mode: the chance without a video and without a loaded one.
    Start();
    ads.rewardedLoaded = false;
    chance->_isDebugMode = true;
    chance->_panel = h->scene().CreateObject("OneMoreChancePanel");
    chance->_panel->SetActive(false);
    bool continued = false;
    // Calls the controller directly instead of through GameOver, so the flag set by the first
    // callback shows that the chance was granted.
    chance->Activate([&] { continued = true; }, [] {});
    ASSERT_TRUE(chance->_panel->activeSelf());
    chance->ChanceUse();
    EXPECT_TRUE(continued);
    // The chance was granted without a video, although none was loaded and the panel had to be
    // shown first.
    EXPECT_EQ(ads.rewardedShown, 0);
    chance->_isDebugMode = false;
}

} // namespace
} // namespace game_test
