/*
 * Tests the UI effects frame by frame on a headless engine. Most tests build a Stage, add and
 * configure an effect while activation is held, let frames pass and read the alpha, position or
 * scale of the object. Finite effects are started by hand through Start, screens start theirs
 * through GUICanvas and GUIElement, and the looping ones run once their object is active. Because
 * a frame lasts 1/60 s by default, durations are stated and compared as frame counts.
 * Time::SetTimeScale separates effects that follow game time from the one that follows real time.
 */
#include "TestEngine.h"

#include "engine/Math.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Ui.h"
#include "ui/effects/BouncingEffect.h"
#include "ui/effects/ElasticSpawnFromSide.h"
#include "ui/effects/ElementOpacity.h"
#include "ui/effects/Enlarge.h"
#include "ui/effects/FadeIn.h"
#include "ui/effects/FadeOnEnable.h"
#include "ui/effects/FadeOut.h"
#include "ui/effects/GUICanvas.h"
#include "ui/effects/GUIElement.h"
#include "ui/effects/IntermittentVisibility.h"
#include "ui/effects/MoveOffScreen.h"
#include "ui/effects/Pulsate.h"
#include "ui/effects/ShakingEffect.h"
#include "ui/effects/SpawnFromSide.h"
#include "ui/effects/UIRotate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

using namespace engine;
using namespace engine::ui;
using namespace Zentrix::Scripts::GUIEffects;
using testing_support::HeadlessEngine;

namespace {

// Scale speeds are measured along the diagonal of x and y, so a speed of v on each axis is written
// as v times this factor.
constexpr float SQRT2 = 1.41421356f;

// A headless engine with one 1080×1920 canvas at scale 1 (60 frames a second).
struct Stage {
    // Declared before canvas because the constructor needs the running engine's scene to create
    // it.
    HeadlessEngine h;
    SceneObject* canvas;
    explicit Stage(EngineConfig cfg = {}) : h(cfg) {
        canvas = UiFactory::CreateCanvas(h.scene(), "Canvas", 0)->gameObject();
    }
    // A white box, centre-anchored, at `pos`.
    SceneObject* Box(SceneObject* parent, const char* name, Vector2 pos = {}, Vector2 size = {200, 100}) {
        return UiFactory::CreateImage(parent, name, size, Color::White(), Shape::box, pos)->gameObject();
    }
};

float Alpha(const SceneObject* o) {
    return ElementOpacity::Get(o);
}
Vector2 Pos(const SceneObject* o) {
    return o->GetComponent<RectTransform>()->anchoredPosition;
}
float X(const SceneObject* o) {
    return Pos(o).x;
}
float Y(const SceneObject* o) {
    return Pos(o).y;
}
float ScaleX(const SceneObject* o) {
    return o->transform.localScale().x;
}

// What the element does when its effect is started: Initialize, then startEffect()
// as a task of the effect.
TaskHandle Start(GUIEffect* e) {
    // Initialize has to come first: it prepares the state that startEffect then animates from.
    e->Initialize();
    return e->StartTask(e->startEffect());
}

// ---- each finite effect: start, middle, extreme, end, duration -----------------------

struct EffectCase {
    const char* name;
    Vector2 boxPos;
    Vector2 boxSize;
    // Adds the effect to the box and sets its fields; the box already has its place and size.
    std::function<GUIEffect*(SceneObject* box)> add;
    std::function<float(const SceneObject*)> probe;
    float atStart;
    // Converted to a whole number of frames at 60 a second; 0.25 s is 15 frames.
    float midSeconds, atMid;
    float peak; // the value farthest from atStart during the run
    float atEnd;
    float seconds;
    // Applies to the start, middle and peak. The end value has to match almost exactly.
    float tol;
};

TEST(GUIEffectTest, EachEffectRunsFromItsStartToItsEndAtItsSpeed) {
    const Vector2 box{200, 100};
    const std::vector<EffectCase> cases = {
        {"FadeIn 2/s",
         {},
         box,
         [](SceneObject* o) {
             auto* e = o->AddComponent<FadeIn>();
             // From 0 to 1 at 2 a second takes 0.5 s, with 0.5 reached after 0.25 s.
             e->animationVelocity = 2;
             return e;
         },
         Alpha,
         0,
         0.25f,
         0.5f,
         1,
         1,
         0.5f,
         0.01f},
        {"FadeOut 4/s from 0.8",
         {},
         box,
         [](SceneObject* o) {
             // The fade starts from the alpha the image has, not from 1. At 4 a second, 0.8 is
             // gone in 0.2 s, and after 0.1 s 0.4 is left.
             o->GetComponent<Image>()->color.a = 0.8f;
             auto* e = o->AddComponent<FadeOut>();
             e->animationVelocity = 4;
             return e;
         },
         Alpha,
         0.8f,
         0.1f,
         0.4f,
         0,
         0,
         0.2f,
         0.01f},
        // 3 scale units a second on each axis: up to 1.5 in 0.5 s, back to 1 in 1/6 s.
        {"Enlarge with overshoot 0.5",
         {},
         box,
         [](SceneObject* o) {
             auto* e = o->AddComponent<Enlarge>();
             // At 0.6 s the growth is over and the scale has been shrinking for 0.1 s: 1.5 - 0.3 =
             // 1.2. One frame changes it by 0.05, hence the wider tolerance of this case.
             e->enlargmentVelocity = 3 * SQRT2;
             e->maxDilatationOffset = 0.5f;
             return e;
         },
         ScaleX,
         0,
         0.6f,
         1.2f,
         1.5f,
         1,
         0.667f,
         0.06f},
        // Canvas 1080×1920: leaving a 200×100 box ends half a box beyond the edge.
        {"MoveOffScreen top",
         {},
         box,
         [](SceneObject* o) {
             auto* e = o->AddComponent<MoveOffScreen>();
             e->side = Side::top;
             // Half the canvas and half the box give 960 + 50 = 1010, which takes 0.5 s at this
             // speed.
             e->animationVelocity = 2020;
             return e;
         },
         Y,
         0,
         0.25f,
         505,
         1010,
         1010,
         0.5f,
         1},
        {"MoveOffScreen bottom",
         {},
         box,
         [](SceneObject* o) {
             auto* e = o->AddComponent<MoveOffScreen>();
             e->side = Side::bottom;
             e->animationVelocity = 2020;
             return e;
         },
         Y,
         0,
         0.25f,
         -505,
         -1010,
         -1010,
         0.5f,
         1},
        {"MoveOffScreen left",
         {},
         box,
         [](SceneObject* o) {
             auto* e = o->AddComponent<MoveOffScreen>();
             e->side = Side::left;
             // Sideways the distance is 540 + 100 = 640, again 0.5 s.
             e->animationVelocity = 1280;
             return e;
         },
         X,
         0,
         0.25f,
         -320,
         -640,
         -640,
         0.5f,
         1},
        {"MoveOffScreen right",
         {},
         box,
         [](SceneObject* o) {
             auto* e = o->AddComponent<MoveOffScreen>();
             e->side = Side::right;
             e->animationVelocity = 1280;
             return e;
         },
         X,
         0,
         0.25f,
         320,
         640,
         640,
         0.5f,
         1},
        // In from beyond the edge, 40 past the place, back at the slower speed.
        {"SpawnFromSide left",
         {100, 0},
         box,
         [](SceneObject* o) {
             auto* e = o->AddComponent<SpawnFromSide>();
             e->side = Side::left;
             // From -640 to 140 are 780 units, 0.5 s at this speed. The 40 back to 100 take 0.1 s
             // at 400 a second, which makes 0.6 s. After 0.25 s the box is at -640 + 390 = -250.
             e->animationVelocity = 1560;
             e->afterMaxPointReachedAnimationVelocity = 400;
             e->maxReachOffset = 40;
             return e;
         },
         X,
         -640,
         0.25f,
         -250,
         140,
         100,
         0.6f,
         1},
        {"SpawnFromSide right",
         {-100, 0},
         box,
         [](SceneObject* o) {
             auto* e = o->AddComponent<SpawnFromSide>();
             e->side = Side::right;
             e->animationVelocity = 1560;
             e->afterMaxPointReachedAnimationVelocity = 400;
             // The offset is given as a positive distance and applied in the direction of travel,
             // so from the right the box overshoots to -140 before settling at -100.
             e->maxReachOffset = 40;
             return e;
         },
         X,
         640,
         0.25f,
         250,
         -140,
         -100,
         0.6f,
         1},
        {"SpawnFromSide top",
         {0, 300},
         box,
         [](SceneObject* o) {
             auto* e = o->AddComponent<SpawnFromSide>();
             e->side = Side::top;
             // The way in is 1010 - 260 = 750 units, 0.5 s, followed by 0.1 s back up to 300.
             e->animationVelocity = 1500;
             e->afterMaxPointReachedAnimationVelocity = 400;
             e->maxReachOffset = 40;
             return e;
         },
         Y,
         1010,
         0.25f,
         635,
         260,
         300,
         0.6f,
         1},
        {"SpawnFromSide bottom",
         {0, -200},
         {100, 100},
         [](SceneObject* o) {
             auto* e = o->AddComponent<SpawnFromSide>();
             e->side = Side::bottom;
             // This box is 100 high, so it starts at -(960 + 50) = -1010. The 850 units to -160
             // take 0.5 s, and the 40 back at 200 a second take 0.2 s.
             e->animationVelocity = 1700;
             e->afterMaxPointReachedAnimationVelocity = 200;
             e->maxReachOffset = 40;
             return e;
         },
         Y,
         -1010,
         0.25f,
         -585,
         -160,
         -200,
         0.7f,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        SceneObject* o;
        GUIEffect* e;
        {
            // Activation waits until this block ends, so the effect has its fields set before it
            // is first enabled.
            auto hold = s.h.scene().HoldActivation();
            o = s.Box(s.canvas, "Element", c.boxPos, c.boxSize);
            e = c.add(o);
        }
        s.h.Frames(1);
        Start(e);
        EXPECT_TRUE(e->isExecuting());
        // The start value must be in place right after the start, before a frame has passed;
        // otherwise the element would flash at its final place.
        EXPECT_NEAR(c.probe(o), c.atStart, c.tol);

        const int midFrames = static_cast<int>(std::lround(c.midSeconds * 60));
        float peak = c.atStart;
        // Keeps the sample farthest from the start value in either direction. For the box coming
        // from -640 that is the overshoot at 140, although it ends at 100.
        auto track = [&] {
            float v = c.probe(o);
            if (std::fabs(v - c.atStart) > std::fabs(peak - c.atStart)) peak = v;
        };
        for (int i = 0; i < midFrames; ++i) {
            s.h.Frames(1);
            track();
        }
        EXPECT_NEAR(c.probe(o), c.atMid, c.tol);
        int frames = midFrames;
        // The limit of 600 frames, 10 s, ends the loop for an effect that does not finish; the
        // duration test then fails.
        while (e->isExecuting() && frames < 600) {
            s.h.Frames(1);
            track();
            ++frames;
        }
        // Within two frames: a leg may need one more frame for a float-sized remainder.
        EXPECT_NEAR(frames / 60.0f, c.seconds, 2.5f / 60);
        EXPECT_NEAR(peak, c.peak, c.tol);
        // The effect has to land on its end value instead of stopping within a frame's step of it.
        EXPECT_FLOAT_EQ(c.probe(o), c.atEnd);
        s.h.Frames(30);
        EXPECT_FLOAT_EQ(c.probe(o), c.atEnd) << "an effect stays where it ended";
    }
}

TEST(GUIEffectTest, ElasticSpawnEasesOutToTheResistancePointThenSnapsToItsPlace) {
    // Start 800 left of the resistance point; the band lets go once the pull is a fifth
    // of elasticPower, i.e. about 160 before the point; then it speeds up to x = 50.
    auto build = [](Stage& s) {
        auto hold = s.h.scene().HoldActivation();
        auto* e = s.Box(s.canvas, "Element")->AddComponent<ElasticSpawnFromSide>();
        e->startPoint = {-800, 0};
        e->pointToReachWhenResistanceEqualPower = {0, 0};
        e->finalPosition = {50, 0};
        e->elasticPower = 100;
        e->returningPower = 60;
        return e;
    };
    {
        Stage s;
        auto* e = build(s);
        s.h.Frames(1);
        TaskHandle task = Start(e);
        SceneObject* o = e->gameObject();
        EXPECT_FLOAT_EQ(X(o), -800);
        // Holds the position before the first frame and after each one, so the differences below
        // are the steps per frame.
        std::vector<float> xs{X(o)};
        while (e->IsTaskRunning(task) && xs.size() < 600) {
            s.h.Frames(1);
            xs.push_back(X(o));
        }
        ASSERT_FALSE(e->IsTaskRunning(task));
        EXPECT_FLOAT_EQ(xs.back(), 50);
        std::vector<float> steps;
        for (size_t i = 1; i < xs.size(); ++i)
            steps.push_back(xs[i] - xs[i - 1]);
        // Standing still is not part of the motion, and a zero step at the start would look like
        // the smallest step of the slowing phase.
        std::erase(steps, 0.0f); // the first frame's wait and the last frame after arriving
        ASSERT_GT(steps.size(), 4u);
        for (float v : xs)
            EXPECT_LE(v, 50) << "never passes its place";
        // Steps shrink while pulled in, then grow once released (the landing step may be shorter).
        size_t release = 1;
        while (release < steps.size() && steps[release] <= steps[release - 1])
            ++release;
        // Fails if the steps never grew, and keeps the index valid for the lines below.
        ASSERT_LT(release, steps.size());
        // The bound leaves out the last step, which is cut to what remains of the way to 50.
        for (size_t i = release + 1; i + 1 < steps.size(); ++i)
            EXPECT_GE(steps[i], steps[i - 1]);
        const float xAtRelease = xs[release]; // xs has one more entry than the steps before `release`
        EXPECT_GT(xAtRelease, -165);
        EXPECT_LT(xAtRelease, -120);
    }
    {
        // Frozen in the release phase: the per-frame step must not carry on.
        Stage s;
        auto* e = build(s);
        s.h.Frames(1);
        TaskHandle task = Start(e);
        SceneObject* o = e->gameObject();
        int guard = 0;
        // The release happens before -120, so at -100 the element is already speeding up. The
        // guard ends the loop if it never gets there.
        while (X(o) < -100 && guard++ < 600)
            s.h.Frames(1);
        const float frozenAt = X(o);
        Time::SetTimeScale(0);
        // A full second of frames passes; a step applied per frame, without regard to the time
        // scale, would show here.
        s.h.Frames(60);
        EXPECT_FLOAT_EQ(X(o), frozenAt);
        Time::SetTimeScale(1);
        s.h.Seconds(2);
        EXPECT_FALSE(e->IsTaskRunning(task));
        EXPECT_FLOAT_EQ(X(o), 50);
    }
}

// ---- a screen -------------------------------------------------------------------------

// A hidden screen of four elements:
//   A: FadeIn 4/s after 0.5 s; FadeOut 4/s when it disappears
//   B: after 1 s, ElasticSpawnFromSide from (-800, 0) to (300, 0), then FadeIn 10/s
//   C: a button without effects
//   D: at (0, -300), MoveOffScreen to the top when it disappears
// The screen hides 0.5 s after its disappear effects start.
class GUICanvasTest : public ::testing::Test {
  protected:
    GUICanvasTest() {
        // Held until the constructor returns, so the whole screen is wired up before any of it
        // activates.
        auto hold = s.h.scene().HoldActivation();
        root = UiFactory::CreateStretched(s.canvas, "Screen")->gameObject();
        screen = root->AddComponent<GUICanvas>();
        screen->secondsToWaitBeforeDeactivating = 0.5f;

        a = s.Box(root, "A");
        fadeA = a->AddComponent<FadeIn>();
        fadeA->animationVelocity = 4;
        auto* outA = a->AddComponent<FadeOut>();
        // This fade takes 0.25 s and is over well before the screen hides.
        outA->animationVelocity = 4;
        auto* ea = a->AddComponent<GUIElement>();
        ea->secondsToWaitToStart = 0.5f;
        ea->spawnEffects = {Ref<GUIEffect>(fadeA)};
        ea->disappearEffects = {Ref<GUIEffect>(outA)};

        b = s.Box(root, "B", {300, 0});
        elasticB = b->AddComponent<ElasticSpawnFromSide>();
        elasticB->startPoint = {-800, 0};
        elasticB->pointToReachWhenResistanceEqualPower = {200, 0};
        elasticB->finalPosition = {300, 0};
        auto* fadeB = b->AddComponent<FadeIn>();
        fadeB->animationVelocity = 10;
        auto* eb = b->AddComponent<GUIElement>();
        eb->secondsToWaitToStart = 1.0f;
        // The effects run one after the other in this order, so B stays invisible until it has
        // arrived.
        eb->spawnEffects = {Ref<GUIEffect>(elasticB), Ref<GUIEffect>(fadeB)};

        button = UiFactory::CreateButton(root, "C", {200, 100}, Color::White());
        c = button->gameObject();
        c->AddComponent<GUIElement>();

        d = s.Box(root, "D", {0, -300});
        auto* moveD = d->AddComponent<MoveOffScreen>();
        moveD->side = Side::top;
        // From -300 to 1010 are 1310 units, about 0.65 s, which is longer than the 0.5 s of the
        // screen. Hiding goes by the clock and cuts this move short at about 710.
        moveD->animationVelocity = 2020;
        d->AddComponent<GUIElement>()->disappearEffects = {Ref<GUIEffect>(moveD)};

        // Switched off while activation is still held, so the screen starts hidden and plays
        // nothing until a test shows it.
        root->SetActive(false);
    }

    std::function<void()> CountShown() {
        return [this] { ++shown; };
    }
    std::function<void()> CountHidden() {
        return [this] { ++hidden; };
    }

    Stage s;
    SceneObject *root, *a, *b, *c, *d;
    GUICanvas* screen;
    FadeIn* fadeA;
    ElasticSpawnFromSide* elasticB;
    Button* button;
    // Count the calls of the callbacks, so a test can tell a callback that came twice from one
    // that came once.
    int shown = 0, hidden = 0;
};

TEST_F(GUICanvasTest, ShowPlaysEachElementAfterItsDelayAndHideEndsWithTheObjectHidden) {
    float bAlphaWhenShown = -1;
    // Reads B's alpha at the moment of the call; reading it afterwards could not show that the
    // callback waited.
    screen->activateCanvas([&] {
        ++shown;
        bAlphaWhenShown = Alpha(b);
    });
    ASSERT_TRUE(root->activeInHierarchy());
    EXPECT_TRUE(button->interactable);
    EXPECT_EQ(Alpha(a), 0) << "a fade-in element waits invisible";

    // Frame numbers of the first time something is seen, with -1 for not yet. The loop covers 3 s.
    int aFirstVisible = -1, bFirstMoved = -1, bArrived = -1, bFirstVisible = -1, shownAt = -1;
    for (int f = 1; f <= 180; ++f) {
        s.h.Frames(1);
        if (aFirstVisible < 0 && Alpha(a) > 0) aFirstVisible = f;
        // B waits at its final place, so its jump to the start point is the first change of
        // position.
        if (bFirstMoved < 0 && Pos(b) != Vector2(300, 0)) bFirstMoved = f;
        // Arrival counts only after B has moved, because it also stands at (300, 0) before its
        // effect begins.
        if (bFirstMoved > 0 && bArrived < 0 && Pos(b) == Vector2(300, 0)) bArrived = f;
        if (bFirstVisible < 0 && Alpha(b) > 0) bFirstVisible = f;
        if (shownAt < 0 && shown > 0) shownAt = f;
    }
    // A's effect starts in the frame at 0.5 s and first steps in the next one.
    EXPECT_NEAR(aFirstVisible, 32, 1) << "A starts after 0.5 s";
    EXPECT_NEAR(bFirstMoved, 61, 1) << "B starts after 1 s";
    EXPECT_GT(bArrived, bFirstMoved);
    EXPECT_GT(bFirstVisible, bArrived) << "B's second effect waits for the first";
    EXPECT_EQ(Alpha(a), 1);
    EXPECT_EQ(Alpha(b), 1);
    EXPECT_EQ(shown, 1);
    EXPECT_GE(shownAt, bFirstVisible);
    EXPECT_EQ(bAlphaWhenShown, 1) << "shown once every element settled";

    bool hiddenWhenCalled = false;
    screen->deactivateCanvas([&] {
        ++hidden;
        // Records whether the object was already switched off when the callback came.
        hiddenWhenCalled = !root->activeSelf();
    });
    EXPECT_EQ(Alpha(c), 0) << "an element without disappear effects vanishes at once";
    EXPECT_FALSE(button->interactable);
    // After 6 frames, 0.1 s, A is at 1 - 0.4 = 0.6 and D has risen by 202.
    s.h.Frames(6);
    EXPECT_NEAR(Alpha(a), 0.6f, 0.01f);
    EXPECT_NEAR(Y(d), -300 + 0.1f * 2020, 1);
    screen->deactivateCanvas(CountHidden()); // joins the running hide
    // 6 and 22 frames make 28, just short of the 30 in 0.5 s. The 4 that follow go past it.
    s.h.Frames(22);
    EXPECT_TRUE(root->activeSelf());
    EXPECT_EQ(hidden, 0);
    s.h.Frames(4);
    EXPECT_FALSE(root->activeSelf()) << "hidden 0.5 s after the disappear started";
    // The second call neither restarted the wait nor replaced the first callback: both are called
    // when the one hide ends.
    EXPECT_EQ(hidden, 2);
    EXPECT_TRUE(hiddenWhenCalled);
    s.h.Seconds(1);
    EXPECT_EQ(hidden, 2);
    EXPECT_EQ(shown, 1);
    screen->deactivateCanvas(CountHidden());
    // The count is already up when the call returns, with no frame in between.
    EXPECT_EQ(hidden, 3) << "an already hidden screen answers at once";

    // Shown again: everything is back in its start state and plays again.
    screen->activateCanvas();
    EXPECT_EQ(Alpha(c), 1);
    EXPECT_TRUE(button->interactable);
    // The hide stopped D's move halfway, so showing has to put it back at its own place.
    EXPECT_EQ(Pos(d), Vector2(0, -300));
    EXPECT_EQ(Alpha(a), 0);
    // The delay of 0.5 s and the fade of 0.25 s end within this second.
    s.h.Seconds(1);
    EXPECT_EQ(Alpha(a), 1);
}

TEST_F(GUICanvasTest, HideWhileShowingStopsRunningAndPendingSpawns) {
    struct Case {
        const char* name;
        int hideAfterFrames; // A starts at 0.5 s, B at 1 s
    };
    // 12 frames are 0.2 s, inside A's delay. 40 frames are 0.67 s, inside the fade that runs from
    // 0.5 s to about 0.75 s. B is still waiting in both cases.
    for (const Case& k : {Case{"before A started", 12}, Case{"while A fades in", 40}}) {
        SCOPED_TRACE(k.name);
        // Both cases use the same screen, which is hidden again at the end of the first.
        shown = hidden = 0;
        screen->activateCanvas(CountShown());
        s.h.Frames(k.hideAfterFrames);
        screen->deactivateCanvas(CountHidden());
        EXPECT_FALSE(fadeA->isExecuting());
        float lastA = Alpha(a);
        // Two frames more than the 0.5 s until the screen hides. A spawn effect left running would
        // raise the alpha again and fail inside the loop.
        for (int f = 0; f < 32; ++f) {
            s.h.Frames(1);
            EXPECT_LE(Alpha(a), lastA) << "A only fades out from here";
            lastA = Alpha(a);
        }
        EXPECT_FALSE(root->activeSelf());
        EXPECT_EQ(Pos(b), Vector2(300, 0)) << "B's pending spawn never ran";
        EXPECT_EQ(hidden, 1);
        // Long enough to pass B's delay of 1 s, so a spawn or shown callback left over would turn
        // up.
        s.h.Seconds(2);
        EXPECT_EQ(shown, 0);
    }
}

TEST_F(GUICanvasTest, ShowWhileHidingCancelsTheHideAndRestoresTheElements) {
    screen->activateCanvas();
    s.h.Seconds(3);
    screen->deactivateCanvas(CountHidden());
    // 0.15 s into the hide, A is at about 0.4 and D has risen by about 303, so both really have
    // something to restore.
    s.h.Frames(9);
    ASSERT_LT(Alpha(a), 1);
    ASSERT_GT(Y(d), -300);
    screen->activateCanvas(CountShown());
    EXPECT_EQ(Alpha(c), 1);
    EXPECT_EQ(Pos(d), Vector2(0, -300));
    EXPECT_TRUE(button->interactable);
    // Goes well past the 0.5 s of the cancelled hide and also completes the new show.
    s.h.Seconds(3);
    EXPECT_TRUE(root->activeSelf()) << "the cancelled hide does not hide later";
    EXPECT_EQ(hidden, 0);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Alpha(a), 1);
    EXPECT_EQ(Pos(b), Vector2(300, 0));
}

// ---- time scale 0 ---------------------------------------------------------------------

struct FreezeCase {
    const char* name;
    // Builds the effect; returns what it changes.
    std::function<std::function<float()>(Stage&)> build;
    int runFrames; // into the animation before freezing
};

TEST(GUIEffectTest, GameTimeEffectsStopAtTimeScaleZeroAndGoOnAfterwards) {
    // For effects that an element of a screen starts by itself, after the given delay, once
    // activation is released.
    auto onScreen = [](float delay) {
        return [delay](Stage& s) -> std::function<float()> {
            auto hold = s.h.scene().HoldActivation();
            auto* root = UiFactory::CreateStretched(s.canvas, "Screen")->gameObject();
            root->AddComponent<GUICanvas>();
            SceneObject* o = s.Box(root, "E");
            auto* f = o->AddComponent<FadeIn>();
            f->animationVelocity = 1;
            auto* e = o->AddComponent<GUIElement>();
            e->secondsToWaitToStart = delay;
            e->spawnEffects = {Ref<GUIEffect>(f)};
            return [o] { return Alpha(o); };
        };
    };
    // For effects that need an explicit start. The inner block releases the activation before the
    // frame and the start.
    auto started = [](auto configure, auto probe) {
        return [configure, probe](Stage& s) -> std::function<float()> {
            SceneObject* o;
            GUIEffect* e;
            {
                auto hold = s.h.scene().HoldActivation();
                o = s.Box(s.canvas, "E");
                e = configure(o);
            }
            s.h.Frames(1);
            Start(e);
            return [o, probe] { return probe(o); };
        };
    };
    // For effects that begin on their own when enabled, so no start is made here.
    auto standalone = [](auto configure, auto probe) {
        return [configure, probe](Stage& s) -> std::function<float()> {
            auto hold = s.h.scene().HoldActivation();
            SceneObject* o = s.Box(s.canvas, "E");
            configure(o);
            return [o, probe] { return probe(o); };
        };
    };
    const std::vector<FreezeCase> cases = {
        {"FadeIn on a screen", onScreen(0.2f), 30},
        {"element delay", onScreen(1.0f), 30},
        {"Enlarge",
         started(
             [](SceneObject* o) {
                 auto* e = o->AddComponent<Enlarge>();
                 // Slow enough that 5 frames are still well inside the growth.
                 e->enlargmentVelocity = 1;
                 return e;
             },
             ScaleX),
         5},
        {"MoveOffScreen", started([](SceneObject* o) { return o->AddComponent<MoveOffScreen>(); }, Y), 5},
        {"SpawnFromSide", started([](SceneObject* o) { return o->AddComponent<SpawnFromSide>(); }, X), 5},
        {"BouncingEffect", standalone([](SceneObject* o) { o->AddComponent<BouncingEffect>(); }, Y), 20},
        {"IntermittentVisibility",
         standalone(
             [](SceneObject* o) {
                 auto* e = o->AddComponent<IntermittentVisibility>();
                 // The first switch is due at frame 30 and the freeze comes at 20. The 90 frozen
                 // frames, 1.5 s, would contain several switches if they counted.
                 e->visibleDuration = 0.5f;
                 e->hiddenDuration = 0.5f;
             },
             Alpha),
         20},
        {"ShakingEffect", standalone([](SceneObject* o) { o->AddComponent<ShakingEffect>(); }, X), 10},
        {"UIRotate",
         standalone([](SceneObject* o) { o->AddComponent<UIRotate>(); },
                    [](const SceneObject* o) { return o->transform.localRotation(); }),
         10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        auto probe = c.build(s);
        s.h.Frames(c.runFrames);
        // For the element delay this is taken at 0.5 s of 1 s, with alpha still 0. There the
        // freeze has to hold the waiting time and not an animation.
        const float before = probe();
        Time::SetTimeScale(0);
        for (int f = 0; f < 90; ++f) {
            s.h.Frames(1);
            // Exact equality, with no tolerance: even a tiny step in a single frame counts as
            // movement.
            ASSERT_EQ(probe(), before) << "frame " << f << " at time scale 0";
        }
        Time::SetTimeScale(1);
        bool moved = false;
        // Up to 2 s, which leaves room for the half second of delay still to run in the second
        // case.
        for (int f = 0; f < 120 && !moved; ++f) {
            s.h.Frames(1);
            moved = probe() != before;
        }
        EXPECT_TRUE(moved) << "goes on once the time scale is back";
    }
}

TEST(GUIEffectTest, FadeOnEnableTakesTwoTenthsOfARealSecondEvenWhenFrozen) {
    Stage s;
    SceneObject* o;
    {
        auto hold = s.h.scene().HoldActivation();
        o = s.Box(s.canvas, "E");
        o->AddComponent<FadeOnEnable>();
        // Time is stopped before the activation is released, so the first fade begins and ends at
        // time scale 0.
        Time::SetTimeScale(0);
    }
    auto* group = o->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr) << "a group is added to a UI element without one";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(group->alpha, 0);
        // 6 frames are 0.1 s, half of the fade. With the next 7 it is one frame past the end.
        s.h.Frames(6);
        EXPECT_NEAR(group->alpha, 0.5f, 0.01f);
        s.h.Frames(7);
        EXPECT_EQ(group->alpha, 1);
        // Every enable fades again.
        o->SetActive(false);
        o->SetActive(true);
    }
}

// ---- loops ----------------------------------------------------------------------------

TEST(GUIEffectTest, PulsateSwingsBetweenItsSizeAndTheOvershootUntilStopped) {
    Stage s;
    Pulsate* p;
    {
        auto hold = s.h.scene().HoldActivation();
        p = s.Box(s.canvas, "E")->AddComponent<Pulsate>();
        // 0.1 up and 0.1 down on each axis at 0.4 a second: a 0.5 s period.
        p->maxDilatationOffset = 0.1f;
        // On each axis that is 0.1 at 0.4 a second: 0.25 s up and 0.25 s down.
        p->enlargmentVelocity = 0.4f * SQRT2;
    }
    s.h.Frames(1);
    EXPECT_TRUE(p->isFinished()) << "idle until started";
    EXPECT_EQ(ScaleX(p->gameObject()), 1) << "keeps its size until started";
    Start(p);
    std::vector<int> tops;
    float lo = 10, hi = 0;
    // 2 s hold four periods of 30 frames, hence the four tops expected below.
    for (int f = 1; f <= 120; ++f) {
        s.h.Frames(1);
        float x = ScaleX(p->gameObject());
        lo = std::min(lo, x);
        hi = std::max(hi, x);
        // The exact comparison works because the growth stops precisely at the overshoot instead
        // of passing it by part of a step.
        if (x == 1.1f) tops.push_back(f);
    }
    EXPECT_GE(lo, 1.0f);
    EXPECT_FLOAT_EQ(hi, 1.1f);
    ASSERT_EQ(tops.size(), 4u);
    for (size_t i = 1; i < tops.size(); ++i)
        EXPECT_NEAR(tops[i] - tops[i - 1], 30, 2);
    EXPECT_TRUE(p->isExecuting());
    EXPECT_FALSE(p->isFinished());
    // The loop has no end of its own, so disabling the component is what stops it.
    p->SetEnabled(false);
    EXPECT_FALSE(p->isExecuting());
}

TEST(GUIEffectTest, IntermittentVisibilityAlternatesItsPhases) {
    Stage s;
    SceneObject* o;
    IntermittentVisibility* v;
    {
        auto hold = s.h.scene().HoldActivation();
        o = s.Box(s.canvas, "E");
        // An alpha other than 1 shows whether the visible phase brings back the element's own
        // value or just sets full opacity.
        o->GetComponent<Image>()->color.a = 0.7f;
        v = o->AddComponent<IntermittentVisibility>();
        v->visibleDuration = 0.5f;
        v->hiddenDuration = 0.25f;
    }
    std::vector<std::pair<int, float>> changes;
    float last = Alpha(o);
    for (int f = 1; f <= 100; ++f) {
        s.h.Frames(1);
        // Stores the frame together with the new alpha and updates last in the same expression.
        if (Alpha(o) != last) changes.push_back({f, last = Alpha(o)});
    }
    ASSERT_EQ(changes.size(), 4u);
    // Adding the phases up in frames: visible for 30, hidden for 15, visible for 30, hidden for
    // 15. Entries with an even index are therefore the switches to hidden.
    const int at[] = {30, 45, 75, 90};
    for (size_t i = 0; i < changes.size(); ++i) {
        EXPECT_NEAR(changes[i].first, at[i], 1) << i;
        EXPECT_FLOAT_EQ(changes[i].second, i % 2 ? 0.7f : 0.0f) << i;
    }
    v->SetEnabled(false);
    EXPECT_FLOAT_EQ(Alpha(o), 0.7f) << "left shown when switched off";
}

TEST(GUIEffectTest, ShakingJoltsWithinItsPowerAtItsIntervalAndReturnsWhenOff) {
    Stage s;
    SceneObject* o;
    ShakingEffect* shake;
    {
        auto hold = s.h.scene().HoldActivation();
        o = s.Box(s.canvas, "E", {100, 50});
        shake = o->AddComponent<ShakingEffect>();
        shake->shakingPower = 10;
        // Used as the time between two jolts in seconds, not as a speed: 0.1 gives about 10 in the
        // 60 frames below.
        shake->shakingVelocity = 0.1f;
    }
    // The offset stays the same between jolts, so the number of different values is the number of
    // jolts.
    std::set<std::pair<float, float>> seen;
    float largest = 0;
    for (int f = 0; f < 60; ++f) {
        s.h.Frames(1);
        Vector2 off = Pos(o) - Vector2(100, 50);
        // The limit applies to the length of the offset, not to x and y separately.
        largest = std::max(largest, off.Magnitude());
        seen.insert({off.x, off.y});
    }
    EXPECT_LE(largest, 10.0f);
    EXPECT_GT(largest, 3.0f);
    EXPECT_NEAR(static_cast<int>(seen.size()), 10, 1) << "one jolt every 0.1 s";
    // Disabling has to undo the last jolt, or the element would stay displaced by it.
    shake->SetEnabled(false);
    EXPECT_EQ(Pos(o), Vector2(100, 50));
}

TEST(GUIEffectTest, UIRotateTurnsAtItsSpeed) {
    Stage s;
    SceneObject* o;
    {
        auto hold = s.h.scene().HoldActivation();
        o = s.Box(s.canvas, "E");
        o->AddComponent<UIRotate>();
    }
    s.h.Frames(60);
    // One second at the default speed turns it by -20 degrees; the tolerance is a little more than
    // one frame's turn of a third of a degree.
    EXPECT_NEAR(o->transform.localRotation(), -20, 0.4f);
}

TEST(GUIEffectTest, BouncingEffectDropsBouncesAndComesToRestAtAnyFrameRate) {
    // lerp(390, -500, v): rest just above v = 0.85 (y -366.5), lowest beyond v = 0.9 (y -411).
    for (float step : {1.0f / 60, 1.0f / 240}) {
        SCOPED_TRACE(step);
        EngineConfig cfg;
        // Sets the length of a frame, so the same 4 s are run once in 240 frames and once in 960.
        cfg.headlessStep = step;
        Stage s(cfg);
        SceneObject* o;
        {
            auto hold = s.h.scene().HoldActivation();
            // The x of 70 is there to show that the effect leaves the horizontal position alone.
            o = s.Box(s.canvas, "E", {70, 0});
            o->AddComponent<BouncingEffect>();
        }
        const int perSecond = static_cast<int>(std::lround(1 / step));
        float lowest = 1000;
        for (int f = 0; f < 4 * perSecond; ++f) {
            s.h.Frames(1);
            // Tracks the deepest point, which the final position does not reveal because the
            // element springs back up from it.
            lowest = std::min(lowest, Y(o));
        }
        const float rest = Y(o);
        // The limits follow from the lerp: 390 - 890 * 0.9 = -411 for the deepest point and 390 -
        // 890 * 0.85 = -366.5 for the rest.
        EXPECT_LT(lowest, -411);
        EXPECT_GT(rest, -366.5f);
        EXPECT_LT(rest, -358);
        EXPECT_EQ(X(o), 70);
        // Another second without the slightest change separates real rest from a very slow drift.
        s.h.Frames(perSecond);
        EXPECT_EQ(Y(o), rest) << "the bounce has ended";
    }
}

} // namespace
