/*
 * Checks that clips advance with scaled game time, wrap or end as their loop flag says, and start
 * from triggers, and that gradients and sprite bounds give the expected numbers. The animator
 * tests step a headless engine frame by frame and read the result from the object's x position,
 * which the probe clips set to their normalised time. The gradient test needs no engine, and the
 * bounds test builds one of its own.
 */
#include "TestEngine.h"

#include "engine/render/Render.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::HeadlessEngine;
using testing_support::LogCapture;

namespace {

// A clip that writes its normalised time into the object's x position.
AnimationClip Probe(std::string name, float duration, bool loop = false) {
    AnimationClip c;
    c.name = std::move(name);
    c.duration = duration;
    c.loop = loop;
    c.sample = [](SceneObject& o, float t) { o.transform.SetPosition({t, 0, 0}); };
    return c;
}

struct AnimatorTest : ::testing::Test {
    HeadlessEngine eng;
    Animator* anim = nullptr;
    void SetUp() override {
        auto* o = eng.scene().CreateObject("Animated");
        anim = o->AddComponent<Animator>();
        // With pop at 0.5 s, x runs at twice the elapsed seconds; with spin at 1 s the two are
        // equal until it wraps.
        anim->clips = {Probe("pop", 0.5f), Probe("spin", 1.0f, true)};
        anim->triggers = {{"Hit", "pop"}};
    }
    float x() const { return anim->gameObject()->transform.position().x; }
};

TEST_F(AnimatorTest, ClipRunsOnGameTimeAndEnds) {
    anim->Play("pop");
    EXPECT_FLOAT_EQ(x(), 0);
    eng.Frames(15); // 0.25 s
    EXPECT_NEAR(x(), 0.5f, 1e-3f);
    EXPECT_EQ(anim->currentClip(), "pop");
    Time::SetTimeScale(0);
    eng.Frames(30);
    EXPECT_NEAR(x(), 0.5f, 1e-3f) << "frozen at time scale 0";
    Time::SetTimeScale(1);
    // Another 20 frames add about 0.33 s to the 0.25 s already played, past the 0.5 s length, so
    // the last sample must be held at exactly 1 rather than 1.17.
    eng.Frames(20);
    EXPECT_FLOAT_EQ(x(), 1);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(anim->currentClip(), "");
}

TEST_F(AnimatorTest, LoopingClipWraps) {
    anim->Play("spin");
    eng.Frames(75); // 1.25 s
    EXPECT_NEAR(x(), 0.25f, 1e-3f);
    EXPECT_TRUE(anim->isPlaying());
}

TEST_F(AnimatorTest, TriggerPlaysItsClipAndUnknownNamesLog) {
    anim->SetTrigger("Hit");
    EXPECT_EQ(anim->currentClip(), "pop");
    LogCapture log;
    anim->SetTrigger("Nothing");
    EXPECT_TRUE(log.Has("Nothing"));
    EXPECT_EQ(anim->currentClip(), "pop") << "an unknown trigger leaves the playing clip alone";
}

TEST_F(AnimatorTest, CloneDoesNotInheritThePlayingClip) {
    anim->Play("spin");
    SceneObject* copy = eng.scene().Clone(anim->gameObject());
    auto* copied = copy->GetComponent<Animator>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->clips.size(), 2u);
    EXPECT_FALSE(copied->isPlaying());
    EXPECT_TRUE(anim->isPlaying());
}

TEST(GradientTest, EvaluatesBetweenKeys) {
    const Color a{1, 0, 0}, b{0, 0, 1}, c{0, 1, 0};
    // Evaluate has to order the keys by position: 0.4 lies halfway from red at 0.2 to blue at 0.6,
    // and 0.8 halfway from blue to green at 1. Outside the keys the nearest end colour holds.
    Gradient g{{{a, 0.2f}, {c, 1.0f}, {b, 0.6f}}}; // keys out of order
    struct Case {
        float t;
        Color expected;
    } cases[] = {{0, a},   {0.2f, a}, {0.4f, Color{0.5f, 0, 0.5f}}, {0.6f, b}, {0.8f, Color{0, 0.5f, 0.5f}},
                 {1.5f, c}};
    for (const Case& k : cases) {
        Color e = g.Evaluate(k.t);
        EXPECT_NEAR(e.r, k.expected.r, 1e-4f) << k.t;
        EXPECT_NEAR(e.g, k.expected.g, 1e-4f) << k.t;
        EXPECT_NEAR(e.b, k.expected.b, 1e-4f) << k.t;
    }
    EXPECT_EQ(Gradient{}.Evaluate(0.5f), Color::White());
}

TEST(SpriteBoundsTest, CoverScaledRotatedSprite) {
    HeadlessEngine eng;
    auto* o = eng.scene().CreateObject("Brick");
    o->transform.SetPosition({1, 2, 0});
    o->transform.SetLocalScale({2, 1, 1});
    auto* s = o->AddComponent<SpriteRenderer>();
    s->size = {1, 0.5f};
    struct Case {
        float rotation;
        Vector2 size;
    } cases[] = {{0, {2, 0.5f}}, {90, {0.5f, 2}}, {45, {1.7678f, 1.7678f}}};
    for (const Case& c : cases) {
        o->transform.SetRotation(c.rotation);
        // The bounds are the upright box around the rotated sprite. Scaling gives 2 × 0.5; at 45
        // degrees both sides become (2 + 0.5) × 0.7071 = 1.7678, and at 90 they swap.
        Bounds b = s->bounds();
        EXPECT_NEAR(b.center.x, 1, 1e-5f);
        EXPECT_NEAR(b.center.y, 2, 1e-5f);
        EXPECT_NEAR(b.size.x, c.size.x, 1e-3f) << c.rotation;
        EXPECT_NEAR(b.size.y, c.size.y, 1e-3f) << c.rotation;
    }
}

} // namespace
