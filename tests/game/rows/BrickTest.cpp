/*
 * Checks a brick's life from spawn to removal: the colour and life it starts with, the loss of
 * life on hits, the fall that follows and the particles and clips shown on the way. Tests on
 * colour and particles clone the scene's brick and set it up by hand, while the others start a
 * real game and take bricks from its rows. Life is assigned and objects are removed as frames
 * pass, so many checks first advance the headless engine by frames or seconds. Ref handles tell
 * whether an object still exists after its raw pointer has become unusable.
 */
#include "game/GameFixture.h"

#include "engine/render/Render.h"
#include "engine/sdk/analytics/BackendThread.h"
#include "engine/sdk/remoteconfig/RemoteConfigStandIn.h"
#include "game/rows/ColorsManager.h"
#include "game/rows/GraphicEffectsContainer.h"

#include <fstream>

namespace game_test {
namespace {

class BrickTest : public GameFixture {
  protected:
    // Gradients from black at 0 to white at 1, so a brick's grey is its gradient parameter.
    void GreyGradients() {
        engine::Gradient g;
        g.keys = {{engine::Color(0, 0, 0), 0}, {engine::Color(1, 1, 1), 1}};
        ColorsManager::instance->clrBlock = g;
        // Blue replaces black at the start, so a brick at parameter 0 shows which of the two
        // gradients coloured it. Red still runs from 0 to 1.
        g.keys = {{engine::Color(0, 0, 1), 0}, {engine::Color(1, 1, 1), 1}};
        ColorsManager::instance->clrDouble = g;
    }
    // The clone is not entered in any row's object list, which is enough for checks on colour and
    // particles.
    Brick* NewBrick() {
        auto* go = h->scene().Clone(h->scene().FindAny("Brick"));
        return go->GetComponent<Brick>();
    }
    static float Grey(const Brick* b) { return b->spriteRenderer->color.r; }
    std::vector<Brick*> Bricks(Row* row) {
        std::vector<Brick*> out;
        // Rows hold pickups as well as bricks, so objects without a Brick component are skipped.
        // The order of the row is kept.
        for (auto& o : row->rowObjects)
            if (auto* b = o->GetComponent<Brick>()) out.push_back(b);
        return out;
    }
};

TEST_F(BrickTest, ColourTellsTheLifeAgainstTheNewestRow) {
    Launch();
    GreyGradients();
    struct Case {
        int life, score;
        float parameter;
    };
    // The expected values agree with 1 - (life - 1) / score while life is below the score, and
    // with 0 once life reaches it. Life 3 at score 7 gives 1 - 2/7, about 0.714.
    const Case cases[] = {
        {1, 1, 0.0f},               // the newest row: the gradient's start
        {3, 7, 1.0f - 2.0f / 7.0f}, // row 3 untouched at score 7
        {1, 5, 1.0f},               // nearly worn out: the gradient's end
        {9, 5, 0.0f},               // a restored life not below the score
    };
    for (const auto& c : cases) {
        score().SetScore(c.score);
        Brick* b = NewBrick();
        b->SetLife(c.life, false);
        EXPECT_NEAR(Grey(b), c.parameter, 1e-6f) << "life " << c.life << " score " << c.score;
    }
    score().SetScore(10);
    Brick* doubled = NewBrick();
    doubled->SetLife(20, true);
    EXPECT_EQ(doubled->spriteRenderer->color, engine::Color(0, 0, 1)) << "the doubled-life gradient";
}

TEST_F(BrickTest, EveryTenthRowHasDoubledLife) {
    Launch(BricksOnly());
    Start();
    // Each volley adds a point, so from 8 the first one brings the row of score 9 and the second
    // the row of score 10.
    score().SetScore(8);
    Volley();
    Row* row9 = Rows().back();
    Volley();
    Row* row10 = Rows().back();
    // Bricks get their life after they are spawned, so the newest row needs a frame before it can
    // be read.
    h->Frames(1);
    ASSERT_FALSE(Bricks(row10).empty());
    for (auto* b : Bricks(row9)) {
        EXPECT_EQ(b->life, 9);
        EXPECT_FALSE(b->IsDoubleLife());
    }
    for (auto* b : Bricks(row10)) {
        EXPECT_EQ(b->life, 20);
        EXPECT_TRUE(b->IsDoubleLife());
        EXPECT_EQ(b->lifeText->text, "20");
    }
}

TEST_F(BrickTest, EveryHitTakesOneLifeAndTheLastOneMakesTheBrickFallOutOfItsRow) {
    Launch(BricksOnly());
    Start();
    Row* row = Rows()[0];
    auto bricks = Bricks(row);
    // With a second brick left behind, the row outlives the first one and its object count can
    // still be read at the end.
    ASSERT_GE(bricks.size(), 2u);
    Brick* b = bricks[0];
    // The last checks ask this handle whether the brick is gone, since b must not be dereferenced
    // by then.
    engine::Ref<Brick> ref(b);
    b->SetLife(2, false);
    b->TakeDamage();
    EXPECT_EQ(b->life, 1);
    EXPECT_EQ(b->lifeText->text, "1");
    b->TakeDamage();
    b->TakeDamage(); // a laser striking the falling brick: the label keeps 0
    EXPECT_EQ(b->life, -1);
    EXPECT_EQ(b->lifeText->text, "0");
    h->Frames(3);
    EXPECT_TRUE(b->isFalling());
    const float yBefore = b->transform().position().y;
    const size_t objectsBefore = row->rowObjects.size();
    // The two waits bracket the fall: the brick is still in its row after 1.5 s and has left it
    // after a further 0.6 s.
    h->Seconds(1.5);
    EXPECT_LT(b->transform().position().y, yBefore - 1.0f) << "it falls";
    EXPECT_EQ(row->rowObjects.size(), objectsBefore) << "it keeps its row while it falls";
    h->Seconds(0.6);
    EXPECT_FALSE(ref);
    EXPECT_EQ(row->rowObjects.size(), objectsBefore - 1);
}

TEST_F(BrickTest, ARowIsRemovedOnceItsLastBrickHasFallen) {
    Launch(BricksOnly());
    Start();
    Row* row = Rows()[0];
    engine::Ref<Row> ref(row);
    // Loops over a copy, because destroying an object can take it out of row->rowObjects and upset
    // a loop over the list itself.
    for (auto& o : std::vector<engine::Ref<RowObject>>(row->rowObjects)) {
        if (auto* b = o->GetComponent<Brick>())
            b->TakeDamage();
        else
            o->DestroySelf();
    }
    // The row has to outlast its falling bricks: still there at 1.9 s, gone by 2.2 s.
    h->Seconds(1.9);
    EXPECT_TRUE(ref);
    h->Seconds(0.3);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(BrickTest, HitParticlesLiveUnderTheEffectsContainerUntilTheirTimeOrAReset) {
    Launch();
    auto* container = GraphicEffectsContainer::instance->gameObject();
    Brick* b = NewBrick();
    b->InstantiateDestroyParticle();
    b->InstantiateDestroyParticle();
    h->Frames(1);
    ASSERT_EQ(container->children().size(), 2u);
    engine::Ref<engine::SceneObject> first(container->children()[0]);
    h->Seconds(0.4); // the scene's particles live 0.35 s
    EXPECT_FALSE(first);
    b->InstantiateDestroyParticle();
    h->Frames(1);
    // A count of one also shows that both earlier particles have expired, not just the first.
    ASSERT_EQ(container->children().size(), 1u);
    // The last particle is about a frame old here, so its 0.35 s cannot explain the empty
    // container below.
    gm().StartGame();
    h->Frames(1);
    EXPECT_TRUE(container->children().empty()) << "a game reset sweeps the effects away";
}

TEST_F(BrickTest, HitClipPlaysUnlessTheRemoteSwitchSaysNo) {
    Launch(BricksOnly());
    Start();
    h->Seconds(0.5); // the spawn clip is over
    auto bricks = Bricks(Rows()[0]);
    // Five lives keep the brick alive after the hit, so the clip under test is the one for a hit
    // and not part of a fall.
    bricks[0]->SetLife(5, false);
    bricks[0]->TakeDamage();
    EXPECT_EQ(bricks[0]->GetComponent<engine::Animator>()->currentClip(), Brick::CLIP_HIT);

    // The remote value "false" replaces the registered default "true".
    auto file = dir / "remote.json";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the fetch reads it.
    std::ofstream(file) << R"({"block_animation_on_hit": "false"})";
    auto& sdk = engine::sdk::RemoteConfigStandIn::Instance();
    // Runs when the test leaves its scope, so the remote value does not carry over to later tests.
    // Waiting for the backend thread first keeps the reset from racing with work still under way.
    struct ResetSdk {
        ~ResetSdk() {
            engine::sdk::BackendThread::WaitIdle();
            engine::sdk::RemoteConfigStandIn::Instance().Reset();
        }
    } resetSdk;
    engine::sdk::RemoteConfigStandInConfig cfg;
    cfg.source = file.string();
    sdk.Configure(cfg);
    sdk.FetchAsync(0, [](engine::sdk::AsyncOutcome) {});
    h->Frames(1); // the fetch is due at this frame's real time and done within it
    sdk.ActivateAsync();
    EXPECT_FALSE(gm().IsShowBrickHit());
    // Uses another brick, because the first one may still be showing the hit clip. The life check
    // proves that the hit counted although no clip was played.
    bricks[1]->SetLife(5, false);
    bricks[1]->TakeDamage();
    EXPECT_EQ(bricks[1]->life, 4);
    EXPECT_NE(bricks[1]->GetComponent<engine::Animator>()->currentClip(), Brick::CLIP_HIT);
}

} // namespace
} // namespace game_test
