/*
 * Drives a headless game through whole turns and checks the saved-game record: when it is taken,
 * when it reaches the store, and what a relaunch or an undo makes of it. A turn's record lives in
 * memory as save().json and is mirrored under the store key "save". Tests that resume a game
 * either play, close and launch again, or put a hand-written text under that key before Launch,
 * because the record is picked up during launch. Live values are copied before the app closes or
 * the turn is undone, then compared with the rebuilt scene.
 */
#include "game/GameFixture.h"
#include "game/session/OneMoreChanceController.h"

#include "app/ShopBuilder.h"
#include "core/PlayerPrefsManager.h"
#include "engine/time/Time.h"
#include "game/progress/ShopHandler.h"
#include "game/progress/ShopItem.h"
#include "game/progress/Skin.h"

#include <climits>
#include <cmath>

namespace game_test {
namespace {

using State = GameManager::GameState;

// Plain values of one row. The defaulted comparison is exact for the floats and depends on the
// order of the objects, so a restore must reproduce positions to the last bit and keep the order
// within a row.
struct RowPicture {
    float y;
    std::vector<std::tuple<int, float, int, bool>> objects; // type, x, life, double
    bool operator==(const RowPicture&) const = default;
};

class SaveStateControllerTest : public GameFixture {
  protected:
    // Copies values through GetSaveData and keeps no Row pointers, so a picture taken before
    // CloseApp or Undo can still be compared after the rows were rebuilt. Every entry of
    // rowObjects is dereferenced and must not be null.
    std::vector<RowPicture> Picture() {
        std::vector<RowPicture> out;
        for (Row* r : Rows()) {
            RowPicture p{r->transform().position().y, {}};
            for (auto& o : r->rowObjects) {
                auto b = o->GetSaveData();
                p.objects.emplace_back(b.type, b.posx, b.hp, b.isDouble);
            }
            out.push_back(p);
        }
        return out;
    }
    float PointerX() { return Pointer::instance->transform().position().x; }
    void SetPointerX(float x) {
        auto& t = Pointer::instance->transform();
        t.SetPosition({x, t.position().y, 0});
    }
    // Gives "" for a missing key as well as for an empty text, so checks that the record was
    // removed use HasKey instead.
    std::string Stored() { return store->GetString("save", ""); }
};

TEST_F(SaveStateControllerTest, ARecordIsTakenAtTheEndOfEveryMoveInGameOnly) {
    Launch();
    EXPECT_TRUE(save().json.empty());
    Start();
    auto first = SaveData::FromJson(save().json);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->score, 1);
    EXPECT_EQ(first->balls, 1);
    EXPECT_EQ(first->data.size(), 1u);
    // Parsing the text and writing it again must give what the live state writes, so no field is
    // lost or altered on the way through JSON.
    EXPECT_EQ(first->ToJson(), save().currentState().ToJson());
    Volley();
    EXPECT_EQ(SaveData::FromJson(save().json)->score, 2);
    EXPECT_EQ(Stored(), save().json) << "every completed turn is in the store at once";
    EXPECT_FALSE(store->HasUnsavedChanges()) << "and committed";

    // A turn whose move ends outside `game` is not recorded.
    ShootHandler::instance->isShooting = true;
    // A bare child of the balls container counts as a ball in flight, which leaves the end of the
    // volley to the test: once isShooting is false and the object is destroyed, the turn ends and
    // the rows start to move.
    auto* ball = h->scene().CreateObject("Ball", BallsContainer::instance->gameObject());
    h->Frames(2);
    ShootHandler::instance->isShooting = false;
    h->scene().Destroy(ball);
    h->Frames(3);
    ASSERT_TRUE(rm().isScrollingRows);
    // The state is set directly, while the rows still move, so only the state at the end of the
    // move can keep this turn out of the record. The recorded score therefore stays at the 2 of
    // the volley before.
    gm().gameState = State::gameover;
    Settle();
    EXPECT_EQ(SaveData::FromJson(save().json)->score, 2);
}

TEST_F(SaveStateControllerTest, PauseWritesTheLastRecordAndNothingAfterAGameOver) {
    Launch();
    Start();
    Volley();
    h->engine.SetPaused(true);
    EXPECT_EQ(Stored(), save().json);
    EXPECT_FALSE(store->HasUnsavedChanges()) << "flushed to disk";
    h->engine.SetPaused(false);

    // Pausing mid-volley keeps the state before the volley.
    const std::string beforeVolley = save().json;
    ShootHandler::instance->isShooting = true;
    h->scene().CreateObject("Ball", BallsContainer::instance->gameObject());
    h->Frames(5);
    h->engine.SetPaused(true);
    EXPECT_EQ(Stored(), beforeVolley);
    h->engine.SetPaused(false);

    gm().GameOver();
    EXPECT_FALSE(store->HasKey("save"));
    // The key is already gone here, so this pause shows that pausing does not write the finished
    // game back.
    h->engine.SetPaused(true);
    EXPECT_FALSE(store->HasKey("save"));
}

TEST_F(SaveStateControllerTest, ARestartResumesTheSameGameWithoutAnExtraRow) {
    Launch();
    Start();
    for (int i = 0; i < 3; ++i) {
        // The launch point takes -1.25, -0.75 and -0.25 while the ball count is set to 2, 3 and 4,
        // so the turns differ and a restore from an older one would show.
        SetPointerX(-1.25f + 0.5f * i);
        ShootHandler::instance->ammos = 2 + i;
        Volley();
    }
    // Must come before the last volley: the record is taken when a turn ends, so coins added after
    // it would be missing from the stored game.
    score().SetSpecialPoints(score().specialPoints() + 4);
    Volley();
    auto rows = Picture();
    const int sc = score().score(), coins = score().specialPoints(), balls = ShootHandler::instance->ammos;
    const int lifetime = score().lifeTimeScore();
    const float px = PointerX();
    // One row from the start and one from each of the four volleys.
    ASSERT_EQ(rows.size(), 5u);
    h->engine.SetPaused(true);
    CloseApp();

    Launch();
    EXPECT_EQ(gm().gameState, State::game);
    h->Frames(2);
    EXPECT_EQ(Picture(), rows);
    EXPECT_EQ(score().score(), sc);
    EXPECT_EQ(score().specialPoints(), coins);
    // The score starts at 1 and gains one per volley, so sc is 5 here and the total must be
    // exactly 5 higher than before closing.
    EXPECT_EQ(score().lifeTimeScore(), lifetime + sc) << "a restore adds its score to the total";
    EXPECT_EQ(ShootHandler::instance->ammos, balls);
    EXPECT_EQ(PointerX(), px);
    // Idle time for an unwanted row to appear, since a check straight after the launch could miss
    // one that comes later.
    h->Seconds(2);
    EXPECT_EQ(Picture(), rows) << "no row for the turn already taken";
    EXPECT_FALSE(save().IsPrevStateAvailable()) << "a restore cannot be undone";
    Volley();
    EXPECT_EQ(Rows().size(), 6u);
    EXPECT_EQ(score().score(), sc + 1);
}

TEST_F(SaveStateControllerTest, ClosingTheWindowKeepsTheGameToo) {
    Launch();
    Start();
    Volley();
    auto rows = Picture();
    // Unlike the test above, nothing pauses the engine first; the record stored at the end of the
    // volley is enough.
    CloseApp();
    Launch();
    h->Frames(2);
    EXPECT_EQ(gm().gameState, State::game);
    EXPECT_EQ(Picture(), rows);
}

TEST_F(SaveStateControllerTest, UndoRestoresThePreviousTurnOnce) {
    Launch();
    Start();
    Volley();
    auto rows = Picture();
    const int sc = score().score(), coins = score().specialPoints();
    const float px = PointerX();
    // Launch point, balls and coins all change before the second volley, so its record differs
    // from the first in each value the undo has to bring back.
    SetPointerX(1.5f);
    ShootHandler::instance->ammos = 3;
    score().SetSpecialPoints(coins + 2);
    Volley();
    ASSERT_TRUE(save().IsPrevStateAvailable());

    save().Undo();
    // Read before any frame runs and again after two, so the undo target must go at once and must
    // not return while the restored turn settles.
    EXPECT_FALSE(save().IsPrevStateAvailable());
    h->Frames(2);
    EXPECT_EQ(Picture(), rows);
    EXPECT_EQ(score().score(), sc);
    EXPECT_EQ(score().specialPoints(), coins);
    EXPECT_EQ(ShootHandler::instance->ammos, 1);
    EXPECT_EQ(PointerX(), px);
    EXPECT_FALSE(save().IsPrevStateAvailable()) << "a second undo needs another turn";
    Volley();
    EXPECT_TRUE(save().IsPrevStateAvailable());
}

TEST_F(SaveStateControllerTest, UndoNeverReachesBackIntoAFinishedGame) {
    Launch();
    Start();
    Volley();
    Volley();
    // Two turns were recorded by now. If they outlived the new start, the new game's first record
    // would have the finished game as its undo target.
    gm().GameOver();
    gm().StartGame();
    Settle();
    EXPECT_FALSE(save().IsPrevStateAvailable()) << "the new game's first record has no undo target";
    Volley();
    EXPECT_TRUE(save().IsPrevStateAvailable());
}

TEST_F(SaveStateControllerTest, AStoredTextThatCannotBeAppliedLeavesTheMainMenu) {
    // In order: text that is not JSON, JSON that is not an object, a record with an empty row
    // list, and one with no row list.
    const std::string bad[] = {
        "{{{",
        "[1,2,3]",
        R"({"score":3,"balls":1,"data":[]})",
        R"({"score":3,"balls":1})",
    };
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        store->SetString("save", text);
        // Created before Launch, because the message is logged while the game starts, and anew for
        // each text, so the count of 1 belongs to this case alone.
        testing_support::LogCapture log;
        Launch();
        h->Seconds(1);
        EXPECT_EQ(gm().gameState, State::menu);
        EXPECT_TRUE(Rows().empty());
        EXPECT_EQ(log.Count("the saved game is not applied"), 1);
        Start();
        EXPECT_EQ(Rows().size(), 1u);
        EXPECT_EQ(store->GetString("save", ""), save().json) << "the new game replaces the record";
        // Ends this case's game before the next text is stored, so it cannot run on beside the
        // next one.
        h.reset();
    }
}

// A record the saved-game rules read leniently resumes: an integer written as 2.0, a
// kind without a template (skipped with "NULL"), a missing ball count (one ball), a
// launch point off the field (kept on it), numbers beyond a real game (brought in).
TEST_F(SaveStateControllerTest, ADamagedButReadableRecordResumesTheGame) {
    store->SetString("save",
                     R"({"score":7.0,"coins":2147483647,"pointerPosX":1e30,"data":[{"posy":1.0,"blocks":[)"
                     R"({"hp":3.0,"isDouble":false,"posx":-1.5,"type":0},{"hp":0,"posx":0.0,"type":7},)"
                     R"({"hp":2,"posx":1.5,"type":0}]}]})");
    testing_support::LogCapture log;
    Launch();
    h->Seconds(1);
    EXPECT_EQ(gm().gameState, State::game);
    EXPECT_EQ(score().score(), 7);
    EXPECT_EQ(ShootHandler::instance->ammos, 1);
    EXPECT_EQ(score().specialPoints(), SaveData::MAX_COINS);
    EXPECT_LE(std::fabs(LaunchPoint().x), 3.0f) << "the launch point is on the field";
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0]->rowObjects.size(), 2u) << "the two bricks; the unknown kind is skipped";
    EXPECT_EQ(log.Count("NULL 7"), 1);
    EXPECT_TRUE(log.Has("fewer than one ball"));
    EXPECT_EQ(log.Count("the saved game is not applied"), 0);
    // Counters near the top of their range stop there instead of wrapping.
    score().AddSpecialPoints(INT32_MAX);
    // MAX_COINS plus INT32_MAX does not fit in 32 bits, so the sum has to stop at the limit.
    EXPECT_EQ(score().specialPoints(), INT32_MAX);
    // Leaves room for only 3 more points; the volley adds at least that much, so the total ends
    // exactly on the limit.
    score().SetLifeTimeScore(INT32_MAX - 3);
    Volley();
    EXPECT_EQ(score().lifeTimeScore(), INT32_MAX);
}

// A saved game resumed at start wears the chosen skin from the first frame: the shop
// is built for it at once instead of "Reapply skin fail".
TEST_F(SaveStateControllerTest, AResumedGameWearsTheChosenSkinAtOnce) {
    const ShopConfig shipped = ShopConfig::Load(ShopConfig::DefaultFile());
    ASSERT_GE(shipped.skins.size(), 2u);
    const std::string chosen = shipped.skins[1].name;
    ::PlayerPrefsManager::SetString("BOUGHTITEMS", chosen + ",");
    ::PlayerPrefsManager::SetString("SHOPITEMTOUSE", chosen);
    store->SetString("save",
                     R"({"score":3,"balls":2,"coins":0,"pointerPosX":0.0,"data":[{"posy":1.0,"blocks":[)"
                     R"({"hp":3,"isDouble":false,"posx":0.0,"type":0}]}]})");
    testing_support::LogCapture log;
    Launch();
    EXPECT_FALSE(log.Has("Reapply skin fail"));
    ASSERT_TRUE(ShopHandler::instance->shopItemToUse);
    EXPECT_EQ(ShopHandler::instance->shopItemToUse->gameObject()->name(), chosen);
    // Building the shop a second time would add another set of entries and push this count past
    // the shipped skins plus one.
    EXPECT_EQ(h->scene().FindAll<Skin>().size(), shipped.skins.size() + 1)
        << "entries built once (and the template)";
}

// The continue gives a real second chance: a brick falling away is recorded with
// life 0, a row a restore leaves empty goes, and the first turn after a continue can
// be undone.
TEST_F(SaveStateControllerTest, AFallingBrickIsRecordedWithLifeZeroAndItsEmptiedRowGoesOnRestore) {
    Launch(BricksOnly());
    Start();
    Volley();
    ASSERT_EQ(Rows().size(), 2u);
    Row* lowest = Rows().front();
    ASSERT_FALSE(lowest->rowObjects.empty());
    // Life is set by hand, so no ball has to hit anything. The recorded life must be 0, not the -1
    // set here.
    for (auto& o : lowest->rowObjects)
        if (auto* brick = o ? o->GetComponent<Brick>() : nullptr) brick->life = -1; // falling away
    // No turn ends at this point, so the state is read explicitly.
    save().ReadCurrentState();
    ASSERT_EQ(save().currentState().data.size(), 2u);
    for (const auto& b : save().currentState().data.front().blocks)
        EXPECT_EQ(b.hp, 0);

    // A record whose lowest row held only such bricks.
    const std::string text =
        R"({"score":2,"balls":1,"coins":0,"pointerPosX":0.0,"data":[)"
        R"({"blocks":[{"hp":0,"isDouble":false,"posx":-0.7642857,"type":0}],"posy":1.9642856},)"
        R"({"blocks":[{"hp":2,"isDouble":false,"posx":0.0,"type":0},{"hp":0,"isDouble":false,"posx":0.7642858,"type":1}],"posy":2.7285714}]})";
    store->SetString("save", text);
    Launch(BricksOnly());
    h->Frames(3);
    ASSERT_EQ(gm().gameState, State::game);
    ASSERT_EQ(Rows().size(), 1u) << "the row whose bricks were all falling is not kept";
    // Life 0 removes only bricks: the upper row keeps its brick of life 2 and also its type 1
    // object, although that one is stored with life 0.
    EXPECT_EQ(Rows().front()->rowObjects.size(), 2u);
}

TEST_F(SaveStateControllerTest, TheFirstTurnAfterAContinueCanBeUndone) {
    Launch();
    Start();
    Volley();
    Volley();
    const int scoreAtGameOver = score().score();
    ads.rewardedLoaded = true;
    auto* chance = OneMoreChanceController::instance();
    // A plain inactive object is enough as the controller's panel here.
    chance->_panel = h->scene().CreateObject("OneMoreChancePanel");
    chance->_panel->SetActive(false);
    gm().GameOver();
    EXPECT_FALSE(store->HasKey("save")) << "the stored game is gone at game over";
    // Game over removed only the stored copy. The record in memory survives the continue and
    // becomes the undo target once the next volley is recorded.
    chance->ChanceUse();
    ASSERT_EQ(gm().gameState, State::game);
    Volley();
    ASSERT_TRUE(save().IsPrevStateAvailable());
    save().Undo();
    h->Frames(2);
    EXPECT_EQ(score().score(), scoreAtGameOver) << "back to the turn before the game over";
    // A new game still forgets both records.
    gm().StartGame();
    // Lets the new game's first turn finish and be recorded, the moment at which a leftover record
    // would become an undo target.
    Settle();
    EXPECT_FALSE(save().IsPrevStateAvailable());
}

} // namespace
} // namespace game_test
