#include "game/GameFixture.h"

#include "game/session/Tag.h"
#include "game/session/TagManager.h"

#include <cmath>

namespace game_test {
namespace {

using State = GameManager::GameState;

class GameBoundsTest : public GameFixture {};

TEST_F(GameBoundsTest, PlayfieldNumbersFollowTheWalls) {
    Launch();
    auto& gb = *GameBounds::instance;
    EXPECT_NEAR(gb.GetWidth(), 5.4f, 1e-5f);
    EXPECT_NEAR(gb.topLeftCorner().x, -2.7f, 1e-5f);
    EXPECT_NEAR(gb.topLeftCorner().y, 3.9f, 1e-5f);
    EXPECT_NEAR(RowsGenerator::instance->brickSideSize(), (5.4f - 0.4f) / 7, 1e-5f);
}

TEST_F(GameBoundsTest, ClampLeavesTheToleranceAloneAndPutsFurtherPointsOnTheLimit) {
    Launch();
    engine::Vector2 probe{0, 0};
    GameBounds::Clamp(probe); // computes the limits
    const float xMax = GameBounds::worldPosXMax, yMin = GameBounds::worldPosYMin;
    EXPECT_NEAR(xMax, 5.0f * 1080 / 1920, 1e-4f) << "the screen edge, not the wall";
    EXPECT_NEAR(yMin, -3.9f, 1e-5f);
    EXPECT_NEAR(GameBounds::worldPosYMax, 3.9f, 1e-5f);

    struct Case {
        engine::Vector2 in;
        bool clamped;
        engine::Vector2 out;
    };
    const Case cases[] = {
        {{xMax + 0.05f, 0}, false, {xMax + 0.05f, 0}},
        {{xMax + 0.2f, 1}, true, {xMax, 1}},
        {{-xMax - 0.2f, yMin - 0.5f}, true, {-xMax, yMin}},
        {{0, yMin - 0.05f}, false, {0, yMin - 0.05f}},
    };
    for (const auto& c : cases) {
        engine::Vector2 p = c.in;
        EXPECT_EQ(GameBounds::Clamp(p), c.clamped) << c.in.x << "," << c.in.y;
        EXPECT_EQ(GameBounds::isClamped, c.clamped);
        EXPECT_EQ(p, c.out);
    }
    EXPECT_EQ(GameBounds::ClampX(xMax + 0.05f), xMax);
}

TEST_F(GameBoundsTest, TagsAreReadFromTheTagComponentOnly) {
    Launch();
    auto& s = h->scene();
    EXPECT_EQ(TagManager::GetTag(s.Find("GameBounds")), "GameBounds");
    EXPECT_EQ(TagManager::GetTag(s.Find("Ball")), "Ball");
    EXPECT_EQ(TagManager::GetTag(s.Find("LeftBound")), "");
    EXPECT_EQ(TagManager::GetTag(nullptr), "");
}

// The first row of a game reaches the bottom line on the eighth volley after it came.
TEST_F(GameBoundsTest, AnUnclearedRowEndsTheGameOnItsEighthVolley) {
    Launch(BricksOnly());
    Start();
    for (int i = 0; i < 7; ++i)
        Volley();
    EXPECT_EQ(gm().gameState, State::game);
    EXPECT_EQ(ads.Count(""), 0);
    Volley();
    EXPECT_EQ(gm().gameState, State::gameover);
    EXPECT_EQ(ads.Count(""), 1) << "several bricks entering the area end the game once";
    EXPECT_EQ(score().score(), 9);
}

// A volley fired while the fatal row move is still running ends after game over: it
// brings no row and no point, in gameover no row comes at all.
TEST_F(GameBoundsTest, AVolleyFiredDuringTheFatalMoveAddsNoRowAfterGameOver) {
    Launch(BricksOnly());
    Start();
    for (int i = 0; i < 7; ++i)
        Volley();
    auto* container = BallsContainer::instance->gameObject();
    // The eighth volley: its row move carries the first row onto the line.
    ShootHandler::instance->isShooting = true;
    engine::SceneObject* first = h->scene().CreateObject("Ball", container);
    h->Frames(1);
    ShootHandler::instance->isShooting = false;
    h->scene().Destroy(first);
    h->Frames(2);
    ASSERT_TRUE(rm().isScrollingRows);
    ASSERT_EQ(gm().gameState, State::game);
    // Fired while that move runs, and still in flight when the game ends.
    engine::SceneObject* late = h->scene().CreateObject("Ball", container);
    for (int i = 0; i < 600 && gm().gameState != State::gameover; ++i)
        h->Frames(1);
    ASSERT_EQ(gm().gameState, State::gameover);
    const int scoreAtGameOver = score().score();
    const size_t rowsAtGameOver = Rows().size();
    h->scene().Destroy(late);
    h->Seconds(2);
    EXPECT_EQ(gm().gameState, State::gameover);
    EXPECT_EQ(score().score(), scoreAtGameOver);
    EXPECT_EQ(Rows().size(), rowsAtGameOver);
}

TEST_F(GameBoundsTest, PickupsCarriedToTheLineDisappearWithoutEffect) {
    GameSceneConfig c;
    c.spawnTable = {{"EMPTY", 1}}; // rows hold only their +1
    Launch(c);
    Start();
    for (int i = 0; i < 8; ++i)
        Volley();
    EXPECT_EQ(gm().gameState, State::game);
    EXPECT_EQ(ShootHandler::instance->ammos, 1);
    // The first row's +1 went into the area: that row is gone, the other eight remain.
    EXPECT_EQ(Rows().size(), 8u);
}

} // namespace
} // namespace game_test
