// The balls of a finished volley are kept for the next shots: a pooled ball flies as
// a new copy of the template would, and whole games play frame for frame the same as
// with a new copy per shot.
#include "game/shooting/ShootingFixture.h"

#include "app/Autoplay.h"

#include <nlohmann/json.hpp>

#include <sstream>

namespace game_test {
namespace {

class BallPoolTest : public ShootingFixture {
  protected:
    int BallsInScene() const {
        int n = 0;
        for (Ball* b : h->scene().FindAll<Ball>())
            if (!b->gameObject()->isDestroyQueued()) ++n;
        return n;
    }
    int Pooled() const { return static_cast<int>(ShootHandler::instance->ballPool->children().size()); }
};

TEST_F(BallPoolTest, TheNextVolleyFliesThePooledBallsAsNewOnes) {
    StartOnEmptyField();
    ShootHandler::instance->ammos = 4;
    Fire(0);
    ASSERT_TRUE(FramesUntil([&] { return Balls().size() == 4; }));
    std::vector<engine::Ref<Ball>> first;
    for (Ball* b : Balls())
        first.emplace_back(b);
    ShootHandler::instance->Speedup();
    ASSERT_TRUE(RunVolleyOut());
    EXPECT_EQ(Pooled(), 4) << "every ball of the volley is kept";
    for (auto& r : first)
        EXPECT_FALSE(r) << "a ball held from the last volley reads as gone";
    const int made = BallsInScene();

    Fire(30);
    ASSERT_GT(std::fabs(Pointer::instance->lastRotation), 20.0f);
    ASSERT_TRUE(FramesUntil([&] { return Balls().size() == 4; }));
    h->Frames(2);
    EXPECT_EQ(BallsInScene(), made) << "no new copy";
    EXPECT_EQ(Pooled(), 0);
    const float launchSpeed = 400.0f / 60.0f / 0.5f; // force x step / mass
    const engine::Vector2 aim = Pointer::Direction(Pointer::instance->lastRotation);
    const engine::Vector2 last = Body(Balls().back())->velocity();
    EXPECT_NEAR(last.x, aim.x * launchSpeed, 0.01f) << "the last ball leaves along the new aim";
    EXPECT_NEAR(last.y, aim.y * launchSpeed, 0.01f);
    for (Ball* b : Balls()) {
        EXPECT_FALSE(b->speededUp) << "the last volley's fast-forward is not carried over";
        EXPECT_FALSE(b->returningToPointer);
        EXPECT_TRUE(b->gameObject()->activeInHierarchy());
        ASSERT_TRUE(Body(b) && b->coll);
        EXPECT_TRUE(Body(b)->enabled() && b->coll->enabled());
        EXPECT_EQ(Body(b)->bodyType, engine::BodyType::dynamicBody);
        EXPECT_NEAR(Body(b)->velocity().Magnitude(), launchSpeed, 0.01f)
            << "the launch speed, not the sped-up one";
    }
    ASSERT_TRUE(RunVolleyOut()) << "the pooled balls come back and the volley ends";
    EXPECT_EQ(Pooled(), 4);

    // A game reset while balls fly sends them to the pool too.
    Fire(0);
    ASSERT_TRUE(FramesUntil([&] { return !Balls().empty(); }));
    BallsContainer::instance->Reset();
    h->Frames(1);
    EXPECT_EQ(BallsContainer::instance->childCount(), 0);
    EXPECT_EQ(BallsInScene(), made);
}

// The bot's games with the pool and with a new copy per shot: the same frames, turns,
// scores and volleys (a pooled ball that kept its collider's place in the contact
// order, a meeting or a pair of its earlier flight would change them).
TEST_F(BallPoolTest, GamesPlayTheSameWithPooledBallsAsWithNewCopies) {
    auto play = [&](bool pooled) {
        Launch(GameSceneConfig::Load(GameSceneConfig::DefaultFile()), 11);
        if (!pooled) ShootHandler::instance->ballPool.Reset();
        std::ostringstream out;
        EXPECT_EQ(RunAutoplay(h->engine, 1, out), 0);
        auto game = nlohmann::json::parse(out.str());
        game.erase("cpuMsPerFrame");
        return game;
    };
    const auto pooled = play(true);
    const auto copies = play(false);
    EXPECT_GE(pooled.value("turns", 0), 10) << "a game of some length";
    EXPECT_EQ(pooled, copies);
}

} // namespace
} // namespace game_test
