// The shooting side and the rows get their collaborators from the scene builder: the
// fast-forward factor is a value the shooter holds (the remote value, taken again when
// the fetched values come in), and the saved game a turn commits is the one that
// outlives a scene reload.
#include "game/shooting/ShootingFixture.h"

#include "ShellFakes.h"

#include "engine/scene/Scene.h"

namespace game_test {
namespace {

class CollaboratorsTest : public ShootingFixture {};

TEST_F(CollaboratorsTest, TheFastForwardFactorIsHeldAndTakenAgainWhenTheFetchedValuesArrive) {
    testing_support::FakeRemoteValues remote;
    remote.updated = false;
    StartOnEmptyField();
    auto& shooter = *ShootHandler::instance;
    EXPECT_FLOAT_EQ(shooter.fastForwardFactor(), 2.0f) << "the default before any fetch";

    // A value that is not active yet leaves the factor alone (it is not read per call).
    remote.values["fastforward_speed"] = "200";
    EXPECT_FLOAT_EQ(shooter.fastForwardFactor(), 2.0f);
    remote.Update();
    EXPECT_FLOAT_EQ(shooter.fastForwardFactor(), 3.0f) << "taken once the fetched values are in";

    // What the balls get: a press triples a ball in flight, and the fly-back and the
    // gaps read the same factor.
    Fire(0);
    KeepBallsFlying();
    h->Frames(3);
    Ball* ball = Balls().at(0);
    const float v0 = Body(ball)->velocity().Magnitude();
    ASSERT_GT(v0, 0);
    shooter.Speedup();
    EXPECT_NEAR(Body(ball)->velocity().Magnitude(), 3 * v0, 1e-3f * v0);
    EXPECT_FLOAT_EQ(shooter.speedUpMultiplier(), 3.0f);
    BallsContainer::instance->Reset();
}

TEST_F(CollaboratorsTest, AReloadedSceneCommitsItsTurnsToTheSavedGameThatOutlivedTheReload) {
    engine::Scene::RegisterScene("CollaboratorsGame", [](engine::Scene& s) {
        auto hold = s.HoldActivation();
        BuildGameScene(s, BricksOnly());
    });
    Launch(BricksOnly());
    SaveStateController* kept = SaveStateController::instance();
    ASSERT_NE(kept, nullptr);
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load == 0 ? "first reload" : "second reload");
        ASSERT_TRUE(h->scene().LoadSceneNow("CollaboratorsGame"));
        h->Frames(1);
        ASSERT_EQ(SaveStateController::instance(), kept) << "the saved game outlives the reload";
        gm().StartGame();
        Settle();
        save().ForgetGame();
        ASSERT_FALSE(save().IsSaveAvailable());
        const int score = ScoreHandler::instance->score();
        Volley();
        EXPECT_EQ(ScoreHandler::instance->score(), score + 1) << "the turn ended with a new row";
        EXPECT_TRUE(save().IsSaveAvailable()) << "the reloaded scene's turn was committed";
    }
}

} // namespace
} // namespace game_test
