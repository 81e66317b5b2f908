// The game scene's components are handed their collaborators by the scene builders:
// a reloaded scene hands its parts to the managers that outlive it, and a scene built
// without a part says so when it is built.
#include "game/GameFixture.h"

#include "TestEngine.h"
#include "game/session/OneMoreChanceController.h"

namespace game_test {
namespace {

constexpr const char* SCENE = "HandOverGame";

class HandOverTest : public GameFixture {
  protected:
    // The game scene as the program loads it: registered by name, so that it can be
    // reloaded (as the game-over screen's reload button does).
    void LoadByName() {
        if (!engine::Scene::HasScene(SCENE))
            engine::Scene::RegisterScene(SCENE, [](engine::Scene& s) { BuildGameScene(s, BricksOnly()); });
        h.reset();
        GameBounds::ResetWorldPos();
        h = std::make_unique<testing_support::HeadlessEngine>();
        Zentrix::Scripts::PlayerPrefsManager::SetInt("TUTORIALSHOWN", 1);
        ASSERT_TRUE(h->scene().LoadSceneNow(SCENE));
        h->Frames(1);
    }
    void Reload() {
        ASSERT_TRUE(h->scene().LoadScene(SCENE));
        h->Frames(2);
    }
};

// The save controller and the continue offer outlive the scene; the copies a reload
// brings go, and the reloaded scene's game is recorded, restored and ended through
// the kept ones.
TEST_F(HandOverTest, AReloadedSceneIsRecordedAndEndedThroughTheKeptManagers) {
    LoadByName();
    SaveStateController* kept = SaveStateController::instance();
    OneMoreChanceController* chance = OneMoreChanceController::instance();
    Start();
    Volley();
    ASSERT_TRUE(kept->IsSaveAvailable());

    Reload();
    ASSERT_EQ(SaveStateController::instance(), kept);
    ASSERT_EQ(h->scene().FindAll<SaveStateController>().size(), 1u) << "the reloaded copy went";
    ASSERT_EQ(OneMoreChanceController::instance(), chance);
    Start();
    Volley();
    const size_t rowsBefore = Rows().size();
    Volley();
    // The record is of this scene's game: its rows, score, balls and launch point.
    const SaveData& d = kept->currentState();
    EXPECT_EQ(d.data.size(), Rows().size());
    EXPECT_GE(d.data.size(), 2u);
    EXPECT_EQ(d.score, score().score());
    EXPECT_GT(d.score, 0);
    EXPECT_EQ(d.balls, ShootHandler::instance->ammos);
    EXPECT_FLOAT_EQ(d.pointerPosX, LaunchPoint().x);
    EXPECT_EQ(store->GetString(SaveStateController::SAVE_KEY, ""), kept->json) << "and it is stored";

    // An undo puts the turn before back into this scene's rows.
    ASSERT_TRUE(kept->IsPrevStateAvailable());
    kept->Undo();
    h->Frames(2);
    EXPECT_EQ(Rows().size(), rowsBefore);

    // Every volley brings the bricks down a row: the game ends, and a lost game leaves
    // no saved game behind.
    for (int i = 0; i < 40 && gm().gameState != GameManager::GameState::gameover; ++i)
        Volley();
    ASSERT_EQ(gm().gameState, GameManager::GameState::gameover);
    h->Frames(2);
    EXPECT_FALSE(kept->IsSaveAvailable());
    EXPECT_TRUE(kept->json.empty());
}

} // namespace
} // namespace game_test
