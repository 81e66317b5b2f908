/*
 * Follows rows from creation to removal: what a new row contains and where, how a volley moves the
 * rows down, when pickups and empty rows leave, and how a saved row is rebuilt. Most tests launch
 * the scene and start a game, which already brings one row and one point, and then fire volleys
 * that each add one more. Expected positions are computed from the wall corner, brick side and
 * gap, so they follow the scene's layout.
 */
#include "game/GameFixture.h"

#include "game/rows/BounceBonus.h"
#include "game/rows/PlusBonus.h"

#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace game_test {
namespace {

using Type = RowObject::ObjectType;

class RowsTest : public GameFixture {
  protected:
    // One row move covers a brick side plus the gap to the next row.
    float Step() {
        return RowsGenerator::instance->brickSideSize() + RowsGenerator::instance->spaceBetweenEachBrick;
    }
    static int CountOf(Row* row, Type t) {
        int n = 0;
        for (auto& o : row->rowObjects)
            n += o->objectType == t;
        return n;
    }
};

TEST_F(RowsTest, EveryRowHasExactlyOnePlusInAUniformColumnAndColumnsShareTheirX) {
    Launch();
    Start();
    auto* gen = RowsGenerator::instance;
    std::map<float, int> plusColumns;
    // Collects the distinct x values per column. A set of size one means the position was bit for
    // bit the same in every row.
    std::map<int, std::set<float>> xByColumn;
    const float side = gen->brickSideSize();
    const float left = GameBounds::instance->topLeftCorner().x;
    for (int i = 0; i < 700; ++i) {
        Row* row = gen->GenerateRow();
        h->Frames(1);
        ASSERT_EQ(CountOf(row, Type::PLUS), 1);
        for (auto& o : row->rowObjects) {
            const float x = o->transform().position().x;
            // Solves x = left + 0.05 + side / 2 + column * (side + 0.05) for the column, and
            // rounding absorbs float error. With left at -2.7 and a side of 5/7, column 0 lies
            // near -2.293 and column 1 near -1.529.
            const int column = static_cast<int>(std::lround((x - left - 0.05f - side / 2) / (side + 0.05f)));
            xByColumn[column].insert(x);
            if (o->objectType == Type::PLUS) ++plusColumns[x];
        }
        row->DestroyThisRow();
    }
    ASSERT_EQ(plusColumns.size(), 7u);
    // 700 rows over 7 columns give 100 on average. The standard deviation is about 9.3, so a
    // margin of 35 leaves room for chance but not for a clear bias.
    for (auto& [x, n] : plusColumns)
        EXPECT_NEAR(n, 100, 35) << "column at x " << x;
    for (auto& [column, xs] : xByColumn)
        EXPECT_EQ(xs.size(), 1u) << "column " << column << " has one x";
    EXPECT_NEAR(*xByColumn[0].begin(), left + 0.05f + side / 2, 1e-6f);
}

TEST_F(RowsTest, AVolleyOfManyBallsGivesOneRowAndOnePoint) {
    Launch();
    Start();
    Volley(5);
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_EQ(score().score(), 2);
    h->Seconds(2);
    EXPECT_EQ(Rows().size(), 2u) << "nothing more until the next volley";
}

TEST_F(RowsTest, RowsMoveExactlyOneCellAndGapPerVolley) {
    Launch();
    Start();
    // A row is spawned half a side and one gap below the top wall, then moves one step during the
    // start. With the top at 3.9, a side of 5/7 and a gap of 0.05, that is about 3.493 and then
    // 2.729.
    const float spawnY = GameBounds::instance->topLeftCorner().y -
                         RowsGenerator::instance->brickSideSize() * 0.5f -
                         RowsGenerator::instance->spaceBetweenEachBrick;
    Row* first = Rows()[0];
    EXPECT_EQ(first->transform().position().y, spawnY - Step())
        << "the first move ends exactly on its target";
    const float y1 = first->transform().position().y;
    Volley();
    // Compared exactly, so a move that stopped merely close to its target would fail here instead
    // of letting rows drift over many volleys.
    EXPECT_EQ(first->transform().position().y, y1 - Step());
    EXPECT_FALSE(first->isScrollingDown);
    EXPECT_FALSE(rm().isScrollingRows);
}

TEST_F(RowsTest, FlaggedPickupsLeaveAtTheNextMoveAndEmptyRowsAfterIt) {
    Launch(BricksOnly());
    Start();
    Row* row = Rows()[0];
    engine::Ref<Row> rowRef(row);
    // Keep one brick and the +1; flag the +1 as a used pickup would be.
    RowObject* plus = nullptr;
    engine::Ref<RowObject> kept;
    // Works on a copy, since DestroySelf can change the row's list during the loop.
    for (auto& o : std::vector<engine::Ref<RowObject>>(row->rowObjects)) {
        if (o->objectType == Type::PLUS)
            plus = o.Get();
        else if (!kept)
            kept = o;
        else
            o->DestroySelf();
    }
    plus->hasToBeDestroyedAtNextRowMoveDown = true;
    engine::Ref<RowObject> plusRef(plus);
    h->Seconds(1);
    EXPECT_TRUE(plusRef) << "stays until its row moves";
    Volley();
    EXPECT_FALSE(plusRef);
    // The kept brick still occupies the row, so losing the pickup alone does not remove it.
    EXPECT_TRUE(rowRef);
    kept->DestroySelf();
    h->Frames(1);
    EXPECT_FALSE(rowRef) << "an empty row at rest goes at the end of the frame";
}

TEST_F(RowsTest, ADeflectorRowJoinsTheNextMoveWithoutAPoint) {
    Launch();
    Start();
    RowsGenerator::instance->SpawnBounceBonusAtCenterX(1.0f);
    // The extra row is counted among the rows at once, while the score stays at 1 until the volley
    // brings a regular row.
    ASSERT_EQ(Rows().size(), 2u);
    Row* deflector = Rows()[1];
    ASSERT_EQ(deflector->rowObjects.size(), 1u);
    EXPECT_EQ(deflector->rowObjects[0]->transform().position(), engine::Vector3(0, 1.0f, 0));
    EXPECT_EQ(score().score(), 1);
    Volley();
    EXPECT_NEAR(deflector->rowObjects[0]->transform().position().y, 1.0f - Step(), 1e-5f);
    EXPECT_EQ(score().score(), 2);
}

TEST_F(RowsTest, SavedRowsAreRebuiltSkippingFallenBricksAndUnknownKinds) {
    Launch();
    testing_support::LogCapture log;
    // Differs from the saved life of 4, so the later check can tell which of the two the brick
    // took.
    score().SetScore(6);
    RowSaveable saved;
    saved.posy = 1.25f;
    // Each entry holds life, doubled-life flag, x and type number. Zero life drops a brick but not
    // a coin or deflector, so three of the six entries survive and keep their order.
    saved.blocks = {
        {4, true, -2.0f, 0},                                   // brick
        {0, false, -1.0f, 0},                                  // a brick that was falling
        {0, false, 0.0f, 2},                                   // a coin
        {0, false, 1.0f, 6},                                   // NONE: no template
        {3, false, std::numeric_limits<float>::infinity(), 0}, // not placeable
        {0, false, 2.0f, 5},                                   // deflector
    };
    Row* row = RowsGenerator::instance->GenerateRowParams(saved);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->rowObjects.size(), 3u);
    EXPECT_EQ(row->rowObjects[0]->objectType, Type::BRICK);
    EXPECT_EQ(row->rowObjects[1]->objectType, Type::COIN);
    EXPECT_EQ(row->rowObjects[2]->objectType, Type::BOUNCEBONUS);
    EXPECT_EQ(row->rowObjects[1]->transform().position(), engine::Vector3(0, 1.25f, 0));
    // The saved life must still stand after the first frames, when a freshly generated brick would
    // take its life from the score.
    h->Frames(2);
    auto* brick = row->rowObjects[0]->GetComponent<Brick>();
    EXPECT_EQ(brick->life, 4) << "the saved life, not the score's";
    EXPECT_TRUE(brick->isDoubleLife);
    EXPECT_EQ(log.Count("NULL NONE"), 1);
    // Saving the rebuilt row gives back just the three placed objects, so skipped entries do not
    // return with the next save.
    RowSaveable back = row->GetSaveData();
    EXPECT_EQ(back.posy, 1.25f);
    ASSERT_EQ(back.blocks.size(), 3u);
    EXPECT_EQ(back.blocks[0].hp, 4);
    EXPECT_EQ(back.blocks[2].type, 5);
    EXPECT_EQ(back.blocks[2].posx, 2.0f);
}

TEST_F(RowsTest, AGameStartedBeforeTheFirstFrameSpawnsOneRow) {
    // The world limits are static and outlive a scene, so they are cleared before another is
    // built. The scene is set up by hand here because the game has to start before any frame has
    // run.
    GameBounds::ResetWorldPos();
    h = std::make_unique<testing_support::HeadlessEngine>();
    BuildGameScene(h->scene(), GameSceneConfig{});
    gm().StartGame();
    // Two frames leave time for a second row to appear if both the early start and the scene's own
    // startup spawned one.
    h->Frames(2);
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_EQ(score().score(), 1);
}

TEST_F(RowsTest, ResetClearsRowsAndStartsOverAtScoreOne) {
    Launch();
    Start();
    Volley();
    Volley();
    // Three rows exist at this point. The restart removes them all, and the single row a frame
    // later is the new game's first.
    gm().StartGame();
    h->Frames(1);
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_EQ(score().score(), 1);
}

} // namespace
} // namespace game_test
