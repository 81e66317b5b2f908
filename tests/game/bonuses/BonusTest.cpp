/*
 * Tests what each pickup does when a ball goes through it: the +1, the coin, the row and column
 * lasers and the deflector. The fixture starts a real game, clears its rows and lets a test build
 * its own with MakeRow. NewBall makes parked balls, and Pass teleports them onto a pickup and
 * back, so no test depends on aiming. Effects are then read from shared game state: brick lives,
 * the ball count, coins, label objects and the audio play counters. Volley ends a turn without
 * real shots where a test needs the rows to move down.
 */
#include "game/GameFixture.h"

#include "ShellFakes.h"

#include "core/ZentrixPlayerPrefsManager.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/time/Time.h"
#include "game/rows/BallPlus1.h"
#include "game/rows/CoinPlus1.h"
#include "game/rows/GraphicEffectsContainer.h"
#include "game/rows/LaserEffect.h"
#include "game/rows/PickupVisuals.h"
#include "game/session/Tag.h"
#include "game/shooting/Ball.h"
#include "ui/SoundsManager.h"

#include <cmath>
#include <utility>
#include <vector>

namespace game_test {
namespace {

using Type = RowObject::ObjectType;

// Rows are placed by hand; the spawn loop only adds a lone +1 row after a volley.
GameSceneConfig HandPlacedRows() {
    GameSceneConfig c;
    c.spawnTable = {{"EMPTY", 1}};
    return c;
}

// Every test begins in a running game with an empty playfield and zeroed sound counters. Row
// pointers returned by the helpers do not own the row, so a test whose row may vanish holds an
// engine::Ref instead.
class BonusTest : public GameFixture {
  protected:
    // Outside the walls, where nothing is.
    static constexpr engine::Vector2 PARK{10.0f, 0.0f};

    void SetUp() override {
        GameFixture::SetUp();
        // The first game would open the tutorial, which stops the clock.
        Zentrix::Scripts::PlayerPrefsManager::SetInt("TUTORIALSHOWN", 1);
        Launch(HandPlacedRows());
        // The templates are decorated before any test row is generated from them. Bricks are left
        // out because they are not pickups.
        for (const auto& item : RowsGenerator::instance->prefabs)
            if (item.type != Type::BRICK) DecoratePickupTemplate(item.prefab.Get(), item.type);
        Start();
        // All waiting here is done in frames and seconds of game time, so a stopped clock would
        // make later checks fail for the wrong reason.
        ASSERT_EQ(engine::Time::timeScale(), 1.0f);
        // Start brings in the game's own first row. It is removed, and a frame run, so that the
        // slots hold nothing but the test's rows; the counters are cleared last so that sounds of
        // the start are not counted.
        rm().DestroyAllRows();
        h->Frames(1);
        engine::Audio::ResetCounters();
    }

    // World x of column i, by the generator's own expression.
    static float ColumnX(int i) {
        const float side = RowsGenerator::instance->brickSideSize();
        const float gap = RowsGenerator::instance->spaceBetweenEachBrick;
        const engine::Vector2 topLeft = GameBounds::instance->topLeftCorner();
        // Keep the order of these float operations. The column laser compares x to the last bit,
        // so a regrouped sum that is equal on paper could miss the column.
        return gap + (topLeft.x + side * 0.5f) + (side + gap) * static_cast<float>(i);
    }
    // Height of playfield slot k (1 = just below the ceiling).
    static float SlotY(int k) {
        const float side = RowsGenerator::instance->brickSideSize();
        const float gap = RowsGenerator::instance->spaceBetweenEachBrick;
        // Gives the centre of the slot. For k = 1 that is one and a half brick sides and two gaps
        // below the top corner, and each further slot is one side plus one gap lower.
        return GameBounds::instance->topLeftCorner().y - side * 0.5f - gap - (side + gap) * k;
    }
    struct Cell {
        Type type;
        float x;
        int life = 0;
    };
    // A row at `y` holding `cells`, live and in the rows list.
    Row* MakeRow(float y, const std::vector<Cell>& cells) {
        RowSaveable data;
        data.posy = y;
        for (const auto& c : cells)
            data.blocks.push_back({c.life, false, c.x, static_cast<std::int32_t>(c.type)});
        // The row is built from the same record type that describes a saved row, then added to the
        // manager's list by hand so that the move down and DestroyAllRows reach it.
        Row* row = RowsGenerator::instance->GenerateRowParams(data);
        rm().rows.emplace_back(row);
        h->Frames(1);
        return row;
    }
    // Returns the first match in row order, or null. With two coins in a row it gives the second
    // one once the first is taken. Entries can be empty references, hence the check before each
    // use.
    static RowObject* Find(Row* row, Type type) {
        for (auto& o : row->rowObjects)
            if (o && o->objectType == type) return o.Get();
        return nullptr;
    }
    // Lists bricks in row order. A brick that has left the row is missing from the result, while
    // one that is still falling is included and may show a life below zero.
    static std::vector<int> Lives(Row* row) {
        std::vector<int> out;
        for (auto& o : row->rowObjects)
            if (o && o->objectType == Type::BRICK) out.push_back(o->brickComponent->life);
        return out;
    }
    // A ball as the volley fires them: tagged object with a dynamic body, its collider on a child.
    engine::SceneObject* NewBall(engine::Vector2 at = PARK) {
        auto* ball = h->scene().CreateObject("TestBall");
        ball->transform.SetPosition({at.x, at.y, 0});
        ball->AddComponent<Tag>(Tag::BALL);
        ball->AddComponent<engine::Rigidbody2D>();
        auto* collider = h->scene().CreateObject("Collider", ball)->AddComponent<engine::CircleCollider2D>();
        collider->radius = 0.11f;
        // Test balls pass through each other, so that several can cross a pickup together.
        collider->categoryBits = 0x0002;
        // 0xFFFD has every bit set except 0x0002, the balls' own category, so balls collide with
        // everything but each other.
        collider->maskBits = 0xFFFD;
        h->Frames(1);
        return ball;
    }
    // The balls go through the pickup together (in one physics step), then leave it.
    void Pass(const std::vector<engine::SceneObject*>& balls, const RowObject* pickup) {
        // The position is copied first because the pickup may be destroyed during the frames
        // below.
        const engine::Vector3 p = pickup->transform().position();
        for (auto* b : balls)
            b->transform.SetPosition(p);
        h->Frames(2);
        for (auto* b : balls) {
            b->transform.SetPosition({PARK.x, PARK.y, 0});
            // A deflector leaves the ball with speed, and without this reset it would drift away
            // from its parking place.
            b->GetComponent<engine::Rigidbody2D>()->SetVelocity({0, 0});
        }
        // These frames let the contact end, so that the next Pass with the same ball counts as a
        // new entry.
        h->Frames(2);
    }
    template <class Label> std::vector<Label*> Labels() {
        std::vector<Label*> out;
        // Labels already queued for destruction are skipped, so an expired label does not count as
        // present.
        for (auto* child : GraphicEffectsContainer::instance->gameObject()->children())
            if (auto* l = child->GetComponent<Label>(); l && !child->isDestroyQueued()) out.push_back(l);
        return out;
    }
    // Counts by clip name since the last ResetCounters, so sources that share a clip name would
    // share a count.
    static int Plays(const engine::AudioSource* s) { return engine::Audio::PlayCountOf(s->clip->name); }
    SoundsManager& sounds() { return *SoundsManager::instance; }
};

TEST_F(BonusTest, PlusAddsOneBallForTheFirstBallAndLeavesAFloatingLabel) {
    // The brick keeps the row alive once the +1 is gone, and its life of 3 shows that the pickup
    // did no damage.
    Row* row = MakeRow(SlotY(3), {{Type::PLUS, ColumnX(2)}, {Type::BRICK, ColumnX(4), 3}});
    RowObject* plus = Find(row, Type::PLUS);
    const engine::Vector3 at = plus->transform().position();
    const int ammos = ShootHandler::instance->ammos;

    Pass({NewBall(), NewBall()}, plus); // two balls in the same step
    EXPECT_EQ(ShootHandler::instance->ammos, ammos + 1);
    EXPECT_EQ(Find(row, Type::PLUS), nullptr) << "the +1 leaves its row at once";
    EXPECT_EQ(Plays(sounds().plusOneAudio.Get()), 1);
    auto labels = Labels<BallPlus1>();
    ASSERT_EQ(labels.size(), 1u) << "under the effects container, so that a reset sweeps it away";
    EXPECT_EQ(labels[0]->textMesh->text, "+1");
    EXPECT_FLOAT_EQ(labels[0]->transform().position().x, at.x);
    EXPECT_FLOAT_EQ(labels[0]->transform().position().y, at.y);

    h->Seconds(labels[0]->destroyTime + 0.1);
    EXPECT_TRUE(Labels<BallPlus1>().empty()) << "the label lives destroyTime seconds";
    EXPECT_EQ(Lives(row), std::vector<int>{3}) << "a pickup strikes nothing";
}

TEST_F(BonusTest, EachCoinAddsOneCoinAndReportsTheNewTotalAsARecord) {
    score().SetSpecialPoints(14);
    Row* row = MakeRow(SlotY(3), {{Type::COIN, ColumnX(1)}, {Type::COIN, ColumnX(5)}});
    engine::Ref<Row> rowRef(row); // the row goes away once its last coin is taken
    // Created after the total is set to 14, so the submissions it holds come from the two coins.
    testing_support::FakeProgressStats stats;
    auto* ball = NewBall();
    for (int expected : {15, 16}) {
        ASSERT_TRUE(rowRef);
        Pass({ball}, Find(rowRef.Get(), Type::COIN));
        EXPECT_EQ(score().specialPoints(), expected);
        EXPECT_EQ(engine::PrefsStore::Current().GetInt("zentrix_SPECIALPOINTS", 0), expected);
        EXPECT_EQ(stats.submitted.back(), std::pair(expected, true));
    }
    EXPECT_EQ(stats.submitted.size(), 2u);
    // Taking the last coin may already have removed the row, so a dead reference is as good as a
    // row without coins.
    EXPECT_TRUE(!rowRef || Find(rowRef.Get(), Type::COIN) == nullptr);
    EXPECT_EQ(Plays(sounds().coinAudio.Get()), 2);
    EXPECT_EQ(Labels<CoinPlus1>().size(), 2u);
}

TEST_F(BonusTest, RowLaserStrikesEveryBrickOfItsRowOncePerBall) {
    Row* own = MakeRow(SlotY(3), {{Type::BRICK, ColumnX(0), 5},
                                  {Type::BRICK, ColumnX(1), 5},
                                  {Type::HORIZONTALBONUS, ColumnX(2)},
                                  {Type::BRICK, ColumnX(3), 5},
                                  {Type::BRICK, ColumnX(4), 1}});
    // One of these bricks is in the laser's own column and one beside it, so a strike that left
    // the row would show.
    Row* above = MakeRow(SlotY(2), {{Type::BRICK, ColumnX(2), 5}, {Type::BRICK, ColumnX(3), 5}});
    RowObject* laser = Find(own, Type::HORIZONTALBONUS);
    auto* ball = NewBall();
    for (int i = 0; i < 3; ++i)
        Pass({ball}, laser);

    // Three passes take one life each: 5 becomes 2, and the brick with 1 goes on to -2 because it
    // is still in the row while it falls.
    EXPECT_EQ(Lives(own), (std::vector<int>{2, 2, 2, -2}));
    EXPECT_EQ(own->rowObjects.back()->brickComponent->lifeText->text, "0")
        << "a falling brick is struck again but its label stays at 0";
    EXPECT_EQ(Lives(above), (std::vector<int>{5, 5}));
    EXPECT_TRUE(laser->hasToBeDestroyedAtNextRowMoveDown);
    EXPECT_EQ(Find(own, Type::HORIZONTALBONUS), laser) << "it stays for the rest of the volley";
    EXPECT_EQ(Plays(sounds().laserAudio.Get()), 3);
    EXPECT_EQ(engine::Audio::PlayCountOf(sounds().brickHitAudio->clip->name), 0)
        << "a laser strike is not a ball contact";
}

TEST_F(BonusTest, ColumnLaserStrikesItsExactColumnInEveryRow) {
    const float x = ColumnX(2);
    // The next representable float to the right of x, the smallest offset a brick can have.
    const float beside = std::nextafter(x, 100.0f);
    auto bricks = [&](float columnTwo) {
        return std::vector<Cell>{
            {Type::BRICK, ColumnX(1), 4}, {Type::BRICK, columnTwo, 4}, {Type::BRICK, ColumnX(3), 4}};
    };
    Row* above = MakeRow(SlotY(2), bricks(x));
    Row* own = MakeRow(
        SlotY(3), {{Type::BRICK, ColumnX(1), 4}, {Type::VERTICALBONUS, x}, {Type::BRICK, ColumnX(3), 4}});
    Row* below = MakeRow(SlotY(4), bricks(x));
    Row* offByOneBit = MakeRow(SlotY(5), bricks(beside));

    Pass({NewBall()}, Find(own, Type::VERTICALBONUS));
    EXPECT_EQ(Lives(above), (std::vector<int>{4, 3, 4}));
    // The laser fills column 2 of its own row, so the two bricks there are its neighbours and must
    // keep their 4 lives.
    EXPECT_EQ(Lives(own), (std::vector<int>{4, 4}));
    EXPECT_EQ(Lives(below), (std::vector<int>{4, 3, 4}));
    EXPECT_EQ(Lives(offByOneBit), (std::vector<int>{4, 4, 4})) << "x must match to the last bit";
    EXPECT_TRUE(Find(own, Type::VERTICALBONUS)->hasToBeDestroyedAtNextRowMoveDown);
}

TEST_F(BonusTest, LaserBeamGrowsToFullLengthThenDisappears) {
    Row* row = MakeRow(SlotY(3), {{Type::HORIZONTALBONUS, ColumnX(3)}});
    RowObject* laser = Find(row, Type::HORIZONTALBONUS);
    auto* effect = laser->GetComponent<LaserEffect>();
    ASSERT_TRUE(effect && effect->laserSprite);
    engine::SceneObject* beam = effect->laserSprite->gameObject();
    const engine::Vector2 full = effect->originalScale;
    EXPECT_FALSE(beam->activeInHierarchy()) << "hidden at rest";

    auto* ball = NewBall();
    ball->transform.SetPosition(laser->transform().position());
    std::vector<float> lengths;
    // The ball stays on the laser while the beam is sampled once a frame. The beam must show in
    // the very first frame: a hidden beam ends the loop, and too few samples fail the size check
    // below.
    for (int frame = 0; frame < 12 && (lengths.empty() || beam->activeInHierarchy()); ++frame) {
        h->Frames(1);
        if (!beam->activeInHierarchy()) break;
        lengths.push_back(beam->transform.localScale().x);
        EXPECT_EQ(beam->transform.localScale().y, full.y);
    }
    ASSERT_GE(lengths.size(), 3u);
    for (size_t i = 1; i < lengths.size(); ++i)
        EXPECT_GT(lengths[i], lengths[i - 1]);
    EXPECT_LT(lengths.front(), full.x);
    EXPECT_EQ(lengths.back(), full.x) << "full length on the last frame it shows";
    // 0.07 s x 60 = 4.2 frames, so the fifth frame is the last that may still show the beam.
    EXPECT_LE(lengths.size(), 5u) << "0.07 s at 60 frames a second, then one frame at full length";
    EXPECT_FALSE(beam->activeInHierarchy());
}

TEST_F(BonusTest, DeflectorThrowsABallInOneOfFiveDirectionsWithItsLaunchForce) {
    Row* row = MakeRow(SlotY(3), {{Type::BOUNCEBONUS, ColumnX(3)}});
    RowObject* deflector = Find(row, Type::BOUNCEBONUS);
    // Between throws this ball waits below the pickup, inside the field, and not at PARK.
    const engine::Vector2 away{0, -1};
    engine::SceneObject* go = NewBall(away);
    Ball* ball = go->AddComponent<Ball>();
    ball->shooter = ShootHandler::instance;
    auto* body = go->GetComponent<engine::Rigidbody2D>();
    h->Frames(1);

    // The launch arithmetic: force x step / mass.
    const float speed = ball->velocity * engine::Time::fixedDeltaTime() / body->mass;
    // These are not unit vectors: a diagonal is about 0.94 long and a sideways throw about 1.005,
    // so the speed differs a little by direction. Match therefore compares the whole vector.
    const engine::Vector2 expected[] = {
        {0, 1},                // straight up
        {1 / 1.5f, 1 / 1.5f},  // up and right
        {-1 / 1.5f, 1 / 1.5f}, // up and left
        {-1, -0.1f},           // left, slightly down
        {1, -0.1f},            // right, slightly down
    };
    // Sends the ball through the deflector; its velocity once the force has acted.
    auto Throw = [&](engine::Vector2 incoming) {
        go->transform.SetPosition(deflector->transform().position());
        body->SetVelocity(incoming);
        // The velocity is read after the force has acted and before the ball is moved away and
        // stopped.
        h->Frames(2);
        const engine::Vector2 v = body->velocity();
        go->transform.SetPosition({away.x, away.y, 0});
        body->SetVelocity({0, 0});
        h->Frames(1);
        return v;
    };
    // Returns the index of the direction that fits within a thousandth of the expected speed, or
    // -1 when none does; k scales the speed for a speeded-up ball.
    auto Match = [&](engine::Vector2 v, float k) {
        for (int i = 0; i < 5; ++i)
            if ((v - expected[i] * (speed * k)).Magnitude() < 1e-3f * speed * k) return i;
        return -1;
    };
    int seen[5] = {};
    // If the five directions are equally likely, the chance that a given one is missing after 60
    // passes is 0.8^60, about 1.5 in a million.
    for (int pass = 0; pass < 60; ++pass) {
        const int i = Match(Throw({3, -4}), 1);
        ASSERT_GE(i, 0) << "pass " << pass << ": the incoming velocity is replaced, not added to";
        ++seen[i];
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_GT(seen[i], 0) << "direction " << i;
    EXPECT_TRUE(deflector->hasToBeDestroyedAtNextRowMoveDown);
    EXPECT_EQ(Find(row, Type::BOUNCEBONUS), deflector);
    EXPECT_EQ(Plays(sounds().bounceAudio.Get()), 60);

    ShootHandler::instance->Speedup(); // the ball is now speeded up: the deflector uses the multiplier
    ASSERT_TRUE(ball->speededUp);
    const float k = ShootHandler::instance->speedUpMultiplier();
    ASSERT_GT(k, 1.0f);
    EXPECT_GE(Match(Throw({0, 0}), k), 0);
}

TEST_F(BonusTest, UsedStayingPickupsGoAtTheNextMoveDownAndUnusedOnesStay) {
    const Type staying[] = {Type::HORIZONTALBONUS, Type::VERTICALBONUS, Type::BOUNCEBONUS};
    std::vector<Row*> used, unused;
    for (int i = 0; i < 3; ++i) {
        // A brick in each row keeps the row alive without its pickup.
        used.push_back(MakeRow(SlotY(2 + i), {{staying[i], ColumnX(1)}, {Type::BRICK, ColumnX(5), 50}}));
        // Used rows take slots 2 to 4 and unused ones 5 to 7. One move down brings the lowest to
        // slot 8, which does not yet end the game.
        unused.push_back(MakeRow(SlotY(5 + i), {{staying[i], ColumnX(1)}, {Type::BRICK, ColumnX(5), 50}}));
    }
    auto* ball = NewBall();
    for (int i = 0; i < 3; ++i) {
        RowObject* pickup = Find(used[i], staying[i]);
        Pass({ball}, pickup);
        // The second pass shows that a pickup already marked for removal still stays until the
        // rows move.
        Pass({ball}, pickup);
        ASSERT_EQ(Find(used[i], staying[i]), pickup)
            << RowObject::TypeName(staying[i]) << " stays while used";
    }
    Volley(1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Find(used[i], staying[i]), nullptr) << RowObject::TypeName(staying[i]);
        EXPECT_NE(Find(unused[i], staying[i]), nullptr) << RowObject::TypeName(staying[i]);
    }
}

TEST_F(BonusTest, APickupCarriedOntoTheGameOverLineVanishesWithoutEffect) {
    const Type kinds[] = {Type::PLUS, Type::COIN, Type::HORIZONTALBONUS, Type::VERTICALBONUS,
                          Type::BOUNCEBONUS};
    for (Type kind : kinds) {
        SCOPED_TRACE(RowObject::TypeName(kind));
        rm().DestroyAllRows();
        h->Frames(1);
        // Slot 8 is one move above the game-over line. The reference turns false when the row is
        // destroyed, where a plain pointer would dangle.
        engine::Ref<Row> low(MakeRow(SlotY(8), {{kind, ColumnX(3)}}));
        // This brick shares the pickup's column, so a column laser going off on the line would
        // cost it a life. It moves to slot 8, which keeps the game running.
        Row* high = MakeRow(SlotY(7), {{Type::BRICK, ColumnX(3), 9}});
        const int ammos = ShootHandler::instance->ammos, coins = score().specialPoints();
        engine::Audio::ResetCounters();
        Volley(1);
        EXPECT_EQ(gm().gameState, GameManager::GameState::game);
        EXPECT_FALSE(low) << "the emptied row goes";
        EXPECT_EQ(Lives(high), std::vector<int>{9});
        EXPECT_EQ(ShootHandler::instance->ammos, ammos);
        EXPECT_EQ(score().specialPoints(), coins);
        for (auto* s : {sounds().plusOneAudio.Get(), sounds().coinAudio.Get(), sounds().laserAudio.Get(),
                        sounds().bounceAudio.Get()})
            EXPECT_EQ(Plays(s), 0) << s->clip->name;
        EXPECT_TRUE(Labels<BallPlus1>().empty());
        EXPECT_TRUE(Labels<CoinPlus1>().empty());
    }
}

} // namespace
} // namespace game_test
