/*
 * Tests the canvas UI from layout to input and drawing: where rectangles end up, how canvases
 * scale to the screen, which button gets a press, and what is handed to the renderer. Most tests
 * share a fixture with a headless engine and one canvas. They queue pointer events, run a frame so
 * that EventSystem handles them, and then read EventSystem's answers, the buttons' event counters
 * or the collected draw items. Screen points have y running down and canvas rectangles y running
 * up, so many expected numbers are flipped about the screen's height. Layout, hit tests and draw
 * items are often read straight after a change, with no frame between.
 */
#include "TestEngine.h"

#include "engine/Screen.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace engine;
using namespace engine::ui;
using testing_support::HeadlessEngine;

namespace {

EngineConfig ScreenConfig(int w, int h, Rect safeArea = {}) {
    EngineConfig c;
    c.screenWidth = w;
    c.screenHeight = h;
    c.safeArea = safeArea;
    return c;
}

// The tolerance absorbs float rounding in the anchor, scale and rotation arithmetic.
void ExpectRectNear(Rect actual, Rect expected, float eps = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.width, expected.width, eps);
    EXPECT_NEAR(actual.height, expected.height, eps);
}

// Counts a button's events.
struct Counts {
    // In this order in the brace lists below: {1, 1, 0} is a press and a release that made no
    // click.
    int press = 0, release = 0, click = 0;
    bool operator==(const Counts&) const = default;
};

// Replaces the button's listeners with counters into `c`.
void Track(Button* b, Counts& c) {
    // Tests call this again for each case with a new counter. The old listeners hold references to
    // counters that have gone out of scope, so they must be removed before the button gets another
    // event. For the same reason `c` must outlive the events it counts.
    b->onPress.RemoveAllListeners();
    b->onRelease.RemoveAllListeners();
    b->onClick.RemoveAllListeners();
    b->onPress.AddListener([&c] { ++c.press; });
    b->onRelease.AddListener([&c] { ++c.release; });
    b->onClick.AddListener([&c] { ++c.click; });
}

// A 1080×1920 screen with one canvas at scale 1: canvas y = 1920 - screen y.
class UiFixture : public ::testing::Test {
  protected:
    // The engine is declared before the canvas pointers, so it is built first and its scene exists
    // when the canvas is made. The canvas and its root object belong to that scene.
    explicit UiFixture(EngineConfig cfg = {}) : h(cfg) {
        canvas = UiFactory::CreateCanvas(h.scene(), "Canvas", 0);
        root = canvas->gameObject();
    }

    // The name is also the label's text, so a button draws two items, its image and its label.
    // `pos` is measured from the parent's centre with y up: {0, -300} on the canvas lands at
    // screen y 960 + 300 = 1260.
    Button* AddButton(SceneObject* parent, const std::string& name, Vector2 size, Vector2 pos = {}) {
        return UiFactory::CreateButton(parent, name, size, Color::White(), name, 40, pos);
    }
    // These three only queue an event at a screen position; nothing reacts until the next Frame.
    void Down(Vector2 p) { Input::Push({InputEvent::Type::pointerDown, p}); }
    void Move(Vector2 p) { Input::Push({InputEvent::Type::pointerMove, p}); }
    void Up(Vector2 p) { Input::Push({InputEvent::Type::pointerUp, p}); }
    void Frame() { h.Frames(1); }
    // Press and release get a frame each, so the button is seen held in between.
    void Tap(Vector2 p) {
        Down(p);
        Frame();
        Up(p);
        Frame();
    }
    // This frame's canvas items (back to front).
    std::vector<DrawItem> CanvasItems() {
        // Asks the draw sources directly, without running a frame, so it shows changes made since
        // the last one. The order of the list is kept.
        DrawList list;
        for (DrawSource* s : DrawSources())
            s->CollectDraws(list);
        std::vector<DrawItem> out;
        // The lower bound lies below the base layer so that canvases with a negative sort order
        // are included; anything outside the range is not canvas drawing and is dropped.
        for (auto& i : list.items)
            if (i.layer >= CANVAS_LAYER_BASE - MAX_SORT_ORDER && i.layer < CANVAS_LAYER_TOP) out.push_back(i);
        return out;
    }

    HeadlessEngine h;
    Canvas* canvas = nullptr;
    SceneObject* root = nullptr;
};

} // namespace

// ---------------------------------------------------------------- layout

struct LayoutCase {
    const char* name;
    Rect parent;
    // Anchors and pivot are fractions, of the parent and of the rectangle itself; the position and
    // size are in canvas units.
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expected;
};

// The size is the span between the anchors plus sizeDelta. The pivot is put at the same fraction
// of that span, moved by anchoredPosition. For centre anchors x is 500 - 0.5 × 100 = 450; for the
// top-right case it is 1000 - 10 - 200 = 790. With margins the width is 1000 - 40 = 960, and x is
// 500 - 480 = 20. Results give the lower-left corner with y up, so the top strip starts at 2000 -
// 150 = 1850.
TEST(RectLayout, AnchorsPivotAndOffsetsPlaceTheRectangle) {
    const Rect P{0, 0, 1000, 2000};
    const LayoutCase cases[] = {
        {"centre anchors, centre pivot",
         P,
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {100, 50},
         {450, 975, 100, 50}},
        {"centre anchors, corner pivot",
         P,
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {10, 20},
         {100, 50},
         {510, 1020, 100, 50}},
        {"centre anchors, far corner pivot",
         P,
         {.5f, .5f},
         {.5f, .5f},
         {1, 1},
         {0, 0},
         {100, 50},
         {400, 950, 100, 50}},
        {"top-right anchors and pivot",
         P,
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -20},
         {200, 100},
         {790, 1880, 200, 100}},
        {"bottom-left anchors, centre pivot",
         P,
         {0, 0},
         {0, 0},
         {.5f, .5f},
         {100, 100},
         {200, 100},
         {0, 50, 200, 100}},
        {"stretch fills the parent", P, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0, 1000, 2000}},
        {"stretch with margins", P, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -100}, {20, 50, 960, 1900}},
        {"stretch, corner pivot: margin all on the far side",
         P,
         {0, 0},
         {1, 1},
         {0, 0},
         {10, -5},
         {-40, 0},
         {10, -5, 960, 2000}},
        {"bottom strip", P, {0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {0, 150}, {0, 0, 1000, 150}},
        {"top strip", P, {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 150}, {0, 1850, 1000, 150}},
        {"parent not at origin",
         {100, 200, 400, 400},
         {.25f, .25f},
         {.75f, .75f},
         {.5f, .5f},
         {0, 0},
         {0, 0},
         {200, 300, 200, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRectNear(RectTransform::LayoutRect(c.parent, c.anchorMin, c.anchorMax, c.pivot,
                                                 c.anchoredPosition, c.sizeDelta),
                       c.expected);
    }
}

// A 540×960 screen with a 1080×1920 reference: half a pixel per canvas unit.
class HalfScaleUi : public UiFixture {
  protected:
    // Width and height both give the ratio 0.5, so the scaler's blend between them cannot change
    // the result.
    HalfScaleUi() : UiFixture(ScreenConfig(540, 960)) {}
};

TEST_F(HalfScaleUi, ScreenRectIsTheCanvasRectScaledWithYFlipped) {
    ASSERT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    EXPECT_EQ(canvas->size(), Vector2(1080, 1920));
    // Anchored to the top-left corner, 20 in and 40 down. With the pivot moved to its own
    // top-left, the top edge is at 1920 - 40 = 1880 and the bottom at 1780, which is the canvas
    // rectangle's y. On screen the y is the top edge: (1920 - 1880) × 0.5 = 20.
    auto* rt = UiFactory::CreateRect(root, "Corner", {200, 100}, {20, -40}, {0, 1});
    rt->pivot = {0, 1};
    ExpectRectNear(rt->canvasRect(), {20, 1780, 200, 100});
    ExpectRectNear(rt->screenRect(), {10, 20, 100, 50});
    EXPECT_EQ(rt->screenCenter(), Vector2(60, 45));
    // The canvas object's rectangle is the canvas, around its centre.
    ExpectRectNear(root->GetComponent<RectTransform>()->rect(), {-540, -960, 1080, 1920});
}

// The child stretches over the panel, so its rectangle shows what it inherits. Doubling 400×200
// about the corner at (540, 960) gives 800×400 from that same corner.
TEST_F(UiFixture, ScaleAndRotationApplyAboutThePivotAndCarryToChildren) {
    auto* panel = UiFactory::CreateRect(root, "Panel", {400, 200}, {0, 0});
    panel->pivot = {0, 0}; // bottom-left corner at the canvas centre (540, 960)
    auto* child = UiFactory::CreateStretched(panel->gameObject(), "Child");
    panel->transform().SetLocalScale({2, 2, 1});
    ExpectRectNear(child->canvasRect(), {540, 960, 800, 400});

    panel->transform().SetLocalScale({1, 1, 1});
    // A quarter turn anticlockwise swaps the sides: the panel now covers x from 540 - 200 = 340 to
    // 540, and y from 960 to 1360.
    panel->transform().SetLocalRotation(90); // now reaches left of the pivot, upwards
    ExpectRectNear(child->canvasRect(), {340, 960, 200, 400});
    // Screen y 660 is canvas y 1260, inside the turned panel. The point on the next line is at
    // canvas (740, 1060), which only the unturned panel would cover.
    EXPECT_TRUE(child->ContainsScreenPoint({440, 960 - 300}));
    EXPECT_FALSE(child->ContainsScreenPoint({740, 960 - 100})); // where it was before rotating
}

TEST_F(UiFixture, SetLocalPositionAndSetSizeRespectAnchors) {
    auto* rt = UiFactory::CreateRect(root, "R", {100, 100}, {0, 0}, {1, 0}); // anchored bottom right
    // The local position counts from the parent's centre whatever the anchors are, so the 100×100
    // box starts at 540 - 50 = 490 and 960 - 50 = 910.
    rt->SetLocalPosition({0, 0});                                            // onto the canvas centre
    ExpectRectNear(rt->canvasRect(), {490, 910, 100, 100});
    rt->SetAnchors({0, 0}, {1, 0});
    // Sets the final size, not sizeDelta: with anchors 1080 apart, a width of 300 takes a
    // sizeDelta of -780.
    rt->SetSize({300, 80});
    EXPECT_EQ(rt->size(), Vector2(300, 80));
}

// ---------------------------------------------------------------- scaler

struct ScaleCase {
    Vector2 screen, reference;
    // `match` runs from 0, width only, to 1, height only.
    float match, expected;
};

// The scale is the width ratio to the power 1 - match, times the height ratio to the power match.
// For 1080×2340 against 1080×1920 the ratios are 1 and 1.21875, so a match of 0.5 gives the square
// root of 1.21875. At 540×960 both ratios are 0.5, and any match gives 0.5. A zero reference width
// yields 1 instead of a division by zero.
TEST(CanvasScalerMath, BlendsWidthAndHeightRatiosLogarithmically) {
    const ScaleCase cases[] = {
        {{1080, 2340}, {1080, 1920}, 0, 1},
        {{1080, 2340}, {1080, 1920}, 1, 2340.0f / 1920},
        {{1080, 2340}, {1080, 1920}, 0.5f, std::sqrt(2340.0f / 1920)},
        {{540, 960}, {1080, 1920}, 0.3f, 0.5f},
        {{2160, 1920}, {1080, 1920}, 0.5f, std::sqrt(2.0f)},
        {{1080, 1920}, {1080, 1920}, 1, 1},
        {{1080, 1920}, {0, 1920}, 0, 1}, // degenerate reference
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
        EXPECT_NEAR(CanvasScaler::ScaleWithScreenSize(c.screen, c.reference, c.match), c.expected, 1e-5f);
    }
}

TEST(CanvasScalerOnScreen, TallScreenCanvasSizeAndSafeArea) {
    // The safe area leaves 82 pixels above and below: 2340 - 82 - 2176 = 82.
    HeadlessEngine h(ScreenConfig(1080, 2340, {0, 82, 1080, 2176}));
    Canvas* byWidth = UiFactory::CreateCanvas(h.scene(), "W", 0, nullptr, {1080, 1920}, 0);
    Canvas* byHeight = UiFactory::CreateCanvas(h.scene(), "H", 0, nullptr, {1080, 1920}, 1);
    EXPECT_EQ(byWidth->size(), Vector2(1080, 2340));
    // Matching the height scales by 2340 / 1920 = 1.21875, which leaves a canvas about 886 units
    // wide and exactly the reference height.
    EXPECT_NEAR(byHeight->size().x, 1080 * 1920.0f / 2340, 1e-2f);
    EXPECT_NEAR(byHeight->size().y, 1920, 1e-2f);
    float s = 2340.0f / 1920;
    ExpectRectNear(byHeight->safeArea(), {0, 82 / s, 1080 / s, 2176 / s});

    // In this mode the reference size plays no part: 1080 / 2 = 540 and 2340 / 2 = 1170. The size
    // follows the scaler's fields at once, with no frame run.
    auto* constant = byWidth->GetComponent<CanvasScaler>();
    constant->uiScaleMode = CanvasScaler::ScaleMode::constantPixelSize;
    constant->scaleFactor = 2;
    EXPECT_EQ(byWidth->size(), Vector2(540, 1170));
}

// ---------------------------------------------------------------- pointer

// Each case: a sequence of pointer events (one frame each) over two buttons, A left
// and B right; the expected events of A and B.
struct PointerStep {
    // `tap` puts the press and the release into the same frame, unlike the fixture's Tap, which
    // spreads them over two.
    enum Kind { down, move, up, tap } kind;
    Vector2 at;
};
struct ClickCase {
    const char* name;
    std::vector<PointerStep> steps;
    Counts a, b;
};

// A covers x from 190 to 490 and B from 590 to 890, so EMPTY, high above both, hits neither. The
// release goes to the button that took the press, wherever the pointer is by then; the click also
// needs the pointer back over that button. A release without a press of its own reports nothing.
TEST_F(UiFixture, ClickNeedsPressAndReleaseOverTheSameButton) {
    const Vector2 A{340, 960}, B{740, 960}, EMPTY{540, 200};
    const ClickCase cases[] = {
        {"press and release on A", {{PointerStep::down, A}, {PointerStep::up, A}}, {1, 1, 1}, {}},
        {"both in one frame", {{PointerStep::tap, A}}, {1, 1, 1}, {}},
        {"released over B",
         {{PointerStep::down, A}, {PointerStep::move, B}, {PointerStep::up, B}},
         {1, 1, 0},
         {}},
        {"released over nothing", {{PointerStep::down, A}, {PointerStep::up, EMPTY}}, {1, 1, 0}, {}},
        {"left and came back",
         {{PointerStep::down, A}, {PointerStep::move, EMPTY}, {PointerStep::up, A}},
         {1, 1, 1},
         {}},
        {"pressed elsewhere, released on A", {{PointerStep::down, EMPTY}, {PointerStep::up, A}}, {}, {}},
    };
    Button* a = AddButton(root, "A", {300, 200}, {-200, 0});
    Button* b = AddButton(root, "B", {300, 200}, {200, 0});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Counts ca, cb;
        Track(a, ca);
        Track(b, cb);
        for (const auto& s : c.steps) {
            if (s.kind == PointerStep::down) Down(s.at);
            if (s.kind == PointerStep::move) Move(s.at);
            if (s.kind == PointerStep::up) Up(s.at);
            if (s.kind == PointerStep::tap) {
                Down(s.at);
                Up(s.at);
            }
            // One frame for each step, so a move is handled on its own before the release.
            Frame();
        }
        EXPECT_EQ(ca, c.a);
        EXPECT_EQ(cb, c.b);
        // No press may be left over, or it would spill into the next case.
        EXPECT_EQ(EventSystem::PressedButton(), nullptr);
    }
}

TEST_F(UiFixture, NoClickWhenTheButtonStopsBeingInteractableWhileHeld) {
    Button* a = AddButton(root, "A", {300, 200});
    Counts c;
    Track(a, c);
    Down({540, 960});
    Frame();
    EXPECT_EQ(EventSystem::PressedButton(), a);
    EXPECT_TRUE(a->isPressed());
    // Changed between the press and the release: the button still gets its release, so the pair is
    // complete, but no click.
    a->interactable = false;
    Up({540, 960});
    Frame();
    EXPECT_EQ(c, (Counts{1, 1, 0}));
    Tap({540, 960}); // a non-interactable button takes no press at all
    EXPECT_EQ(c, (Counts{1, 1, 0}));
}

// The frame loop processes the pointer before any component's OnFrame, so game code
// sees this frame's clicks and IsPointerOverUI.
TEST(UiFrameLoop, PointerIsProcessedBeforeComponentsRun) {
    struct Probe : ComponentT<Probe> {
        int* clicks = nullptr;
        // Starts at -1 so that a probe that never ran differs from one that saw no clicks.
        int clicksSeen = -1;
        bool overUI = false;
        void OnFrame() override {
            clicksSeen = *clicks;
            overUI = EventSystem::IsPointerOverUI();
        }
    };
    HeadlessEngine h;
    int clicks = 0;
    auto* probe = h.scene().CreateObject("Probe")->AddComponent<Probe>();
    // Must be set before the first frame, because OnFrame dereferences it.
    probe->clicks = &clicks;
    Canvas* c = UiFactory::CreateCanvas(h.scene(), "Canvas", 0);
    UiFactory::CreateButton(c->gameObject(), "B", {300, 200}, Color::White())->onClick.AddListener([&] {
        ++clicks;
    });
    // Both events are queued before the single frame, so the click can only be seen if they are
    // handled ahead of the probe.
    Input::Push({InputEvent::Type::pointerDown, {540, 960}});
    Input::Push({InputEvent::Type::pointerUp, {540, 960}});
    h.Frames(1);
    EXPECT_EQ(probe->clicksSeen, 1);
    EXPECT_TRUE(probe->overUI);
}

struct HitCase {
    const char* name;
    // The two switches are set on the canvases' groups, not on the buttons, so the cases also
    // check that a group acts on what is below it.
    bool frontBlocksRaycasts;
    bool backInteractable;
    Counts front, back;
    bool overUI;
};

// Two full-screen buttons on two canvases; the front one (higher sort order) is created first.
TEST_F(UiFixture, HitsGoToTheFrontCanvasUnlessItsGroupLetsThemThrough) {
    // Not blocking and not interactable differ: a group that does not block lets the pointer
    // through to what lies behind, while a button that is not interactable still catches it and
    // sends no events. That is why the last case is over the UI with all counts at zero.
    const HitCase cases[] = {
        {"front takes the hit", true, true, {1, 1, 1}, {}, true},
        {"front lets hits through", false, true, {}, {1, 1, 1}, true},
        {"back not interactable still blocks", false, false, {}, {}, true},
    };
    Canvas* frontCanvas = UiFactory::CreateCanvas(h.scene(), "Front", 10);
    Canvas* backCanvas = UiFactory::CreateCanvas(h.scene(), "Back", 5);
    auto* frontGroup = frontCanvas->gameObject()->AddComponent<CanvasGroup>();
    auto* backGroup = backCanvas->gameObject()->AddComponent<CanvasGroup>();
    Button* front = AddButton(frontCanvas->gameObject(), "Front", {1080, 1920});
    Button* back = AddButton(backCanvas->gameObject(), "Back", {1080, 1920});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frontGroup->blocksRaycasts = c.frontBlocksRaycasts;
        backGroup->interactable = c.backInteractable;
        Counts cf, cb;
        Track(front, cf);
        Track(back, cb);
        Tap({540, 960});
        EXPECT_EQ(cf, c.front);
        EXPECT_EQ(cb, c.back);
        // Read after the release was handled; the pointer still counts as over the UI with no
        // button held.
        EXPECT_EQ(EventSystem::IsPointerOverUI(), c.overUI);
    }
}

// Order is depth first: Under, then its child Inner, then Over. Over is therefore on top even of
// Inner, though Inner sits deeper in the tree. Once Over is hidden, Inner wins over its parent.
TEST_F(UiFixture, WithinACanvasLaterSiblingsAndChildrenAreOnTop) {
    Button* under = AddButton(root, "Under", {600, 600});
    Button* over = AddButton(root, "Over", {600, 600});
    Button* inner = AddButton(under->gameObject(), "Inner", {100, 100});
    EXPECT_EQ(EventSystem::ButtonAt({540, 960}), over);
    over->gameObject()->SetActive(false);
    EXPECT_EQ(EventSystem::ButtonAt({540, 960}), inner);
    // Inner is only 100 wide, so 200 to the right of the centre only Under is left.
    EXPECT_EQ(EventSystem::ButtonAt({540 + 200, 960}), under);
    EXPECT_EQ(EventSystem::RaycastAt({540, 960}), inner->GetComponent<Image>()); // labels take no hits
    // A label that does take hits hands them to the button above it.
    Text* label = inner->gameObject()->GetComponentInChildren<Text>();
    // RaycastAt names the exact graphic that was hit, while ButtonAt goes on from it to the button
    // it belongs to.
    label->raycastTarget = true;
    EXPECT_EQ(EventSystem::RaycastAt({540, 960}), label);
    EXPECT_EQ(EventSystem::ButtonAt({540, 960}), inner);
}

struct OverCase {
    const char* name;
    float imageAlpha;
    // Either switch alone takes the image out of hit testing; its alpha has no say.
    bool imageRaycasts;
    bool groupBlocks;
    bool expected;
};

TEST_F(UiFixture, PointerOverUiFollowsRaycastTargets) {
    const OverCase cases[] = {
        {"plain image", 1, true, true, true},
        {"transparent image still catches", 0, true, true, true},
        {"not a raycast target", 1, false, true, false},
        {"group does not block", 1, true, false, false},
    };
    Image* image = UiFactory::CreateImage(root, "Image", {200, 200}, Color::White());
    // Placed 600 below the centre, at screen y 1560, well clear of the image, so the two can be
    // probed apart.
    UiFactory::CreateText(root, "Label", "Score", 40, {1080, 300}, Color::White(), {0, -600});
    auto* group = image->gameObject()->AddComponent<CanvasGroup>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        image->color.a = c.imageAlpha;
        image->raycastTarget = c.imageRaycasts;
        group->blocksRaycasts = c.groupBlocks;
        // IsPointerOverUI answers for the pointer as last handled in a frame, hence the move and
        // the frame before each check.
        Move({540, 960});
        Frame();
        EXPECT_EQ(EventSystem::IsPointerOverUI(), c.expected);
    }
    Move({540, 960 + 600}); // over the label: labels take no hits
    Frame();
    EXPECT_FALSE(EventSystem::IsPointerOverUI());
    Move({540, 300}); // nothing there
    Frame();
    EXPECT_FALSE(EventSystem::IsPointerOverUI());
}

// Turned by 90 degrees, the 400×100 bar is 100 wide and 400 tall: x from 490 to 590, y from 760 to
// 1160. The first point at y 810 is inside; the second at x 690 would be inside only without the
// rotation. At scale 0 even the centre misses.
TEST_F(UiFixture, CollapsedOrRotatedElementsAreHitWhereTheyAreDrawn) {
    Image* bar = UiFactory::CreateImage(root, "Bar", {400, 100}, Color::White());
    bar->transform().SetLocalRotation(90);
    EXPECT_EQ(EventSystem::RaycastAt({540, 960 - 150}), bar);
    EXPECT_EQ(EventSystem::RaycastAt({540 + 150, 960}), nullptr);
    bar->transform().SetLocalScale({0, 0, 0});
    EXPECT_EQ(EventSystem::RaycastAt({540, 960}), nullptr);
}

struct DragCase {
    int threshold; // 0: no EventSystem object (default 10)
    float moved;
    bool dragging;
};

TEST_F(UiFixture, DragStartsBeyondTheThreshold) {
    // With the default of 10, a move of 9 is no drag and 11 is one. The move of 20 against a
    // threshold of 30 shows that the component's value replaces the default.
    const DragCase cases[] = {{0, 9, false}, {0, 11, true}, {30, 20, false}, {30, 31, true}};
    auto* es = h.scene().CreateObject("EventSystem")->AddComponent<EventSystem>();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threshold << " / " << c.moved);
        // For threshold 0 the component is switched off rather than removed, and the default then
        // applies.
        es->SetEnabled(c.threshold != 0);
        if (c.threshold) es->dragThreshold = c.threshold;
        Down({100, 100});
        Frame();
        Move({100 + c.moved, 100});
        Frame();
        EXPECT_EQ(EventSystem::IsDragging(), c.dragging);
        // The release ends the drag, so each case starts from rest.
        Up({100, 100});
        Frame();
        EXPECT_FALSE(EventSystem::IsDragging());
    }
}

// ---------------------------------------------------------------- groups and drawing

TEST_F(UiFixture, NestedGroupsMultiplyAlphaUntilOneIgnoresItsParents) {
    // Alphas multiply down the tree: 0.8 × 0.5 × 0.5 = 0.2. Taking the outer group out, by
    // ignoring parents or by disabling it, leaves 0.8 × 0.5 = 0.4.
    auto* outer = UiFactory::CreateStretched(root, "Outer")->gameObject();
    auto* inner = UiFactory::CreateStretched(outer, "Inner")->gameObject();
    Image* image = UiFactory::CreateImage(inner, "Image", {100, 100}, Color(1, 0, 0, 0.8f));
    auto* g1 = outer->AddComponent<CanvasGroup>();
    auto* g2 = inner->AddComponent<CanvasGroup>();
    g1->alpha = 0.5f;
    g2->alpha = 0.5f;
    // Finds the image by its pure red colour; -1 means it was not drawn at all, which no real
    // alpha can be.
    auto drawnAlpha = [&] {
        for (auto& i : CanvasItems())
            if (i.color.r == 1 && i.color.g == 0) return i.color.a;
        return -1.0f;
    };
    EXPECT_NEAR(image->EffectiveAlpha(), 0.2f, 1e-6f);
    EXPECT_NEAR(drawnAlpha(), 0.2f, 1e-6f);
    g2->ignoreParentGroups = true;
    EXPECT_NEAR(drawnAlpha(), 0.4f, 1e-6f);
    g2->ignoreParentGroups = false;
    g1->SetEnabled(false);
    EXPECT_NEAR(drawnAlpha(), 0.4f, 1e-6f);
    g2->alpha = 0;
    EXPECT_EQ(drawnAlpha(), -1.0f); // fully transparent: not drawn
}

// Each image carries its own red value, so the list of reds spells out the draw order. Sort order
// decides between canvases: -2, then 0, then 3. Inside one, a parent comes before its children and
// those before the parent's next sibling: 0.1, 0.2, 0.3.
TEST_F(UiFixture, CanvasesDrawBackToFrontBySortOrderThenHierarchy) {
    Canvas* top = UiFactory::CreateCanvas(h.scene(), "Top", 3);
    Canvas* bottom = UiFactory::CreateCanvas(h.scene(), "Bottom", -2);
    Image* parent = UiFactory::CreateImage(top->gameObject(), "P", {100, 100}, Color(0.1f, 0, 0));
    UiFactory::CreateImage(parent->gameObject(), "C", {50, 50}, Color(0.2f, 0, 0));
    UiFactory::CreateImage(top->gameObject(), "S", {100, 100}, Color(0.3f, 0, 0));
    UiFactory::CreateImage(bottom->gameObject(), "B", {100, 100}, Color(0.4f, 0, 0));
    UiFactory::CreateImage(root, "Z", {100, 100}, Color(0.5f, 0, 0)); // first canvas, sort order 0
    std::vector<float> order;
    for (auto& i : CanvasItems())
        order.push_back(i.color.r);
    EXPECT_EQ(order, (std::vector<float>{0.4f, 0.5f, 0.1f, 0.2f, 0.3f}));
    auto items = CanvasItems();
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(),
                               [](const DrawItem& a, const DrawItem& b) { return a.layer < b.layer; }));
    // Takes the three images on Top away and leaves those on the other two canvases.
    top->SetEnabled(false);
    EXPECT_EQ(CanvasItems().size(), 2u);
}

TEST_F(UiFixture, PressedButtonTintsItsImageWhileThePointerIsOverIt) {
    Button* b = AddButton(root, "B", {300, 200});
    // The image is the item without text; the label's item is passed over.
    auto imageColor = [&] {
        for (auto& i : CanvasItems())
            if (i.text.empty()) return i.color;
        return Color::Clear();
    };
    EXPECT_EQ(imageColor(), Color::White());
    Down({540, 960});
    Frame();
    EXPECT_EQ(imageColor(), b->pressedColor);
    // The button is still held here, but the tint follows the pointer and goes once it leaves.
    Move({100, 100});
    Frame();
    EXPECT_EQ(imageColor(), Color::White());
    // Ends the press first, so that the last check sees only the disabled colour.
    Up({100, 100});
    Frame();
    b->interactable = false;
    EXPECT_EQ(imageColor(), b->disabledColor);
}

// A quarter of 400 is 100 wide. Filled from the left edge at 340, its centre is 340 + 50 = 390, or
// 540 - 150; from the right edge at 740 it is 690. An empty fill yields no item at all, rather
// than one of zero width.
TEST_F(UiFixture, ImageFillShrinksTheDrawnBoxFromItsOrigin) {
    Image* bar = UiFactory::CreateImage(root, "Bar", {400, 100}, Color::White());
    bar->fillMethod = Image::FillMethod::horizontal;
    bar->fillAmount = 0.25f;
    auto items = CanvasItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].size, Vector2(100, 100));
    EXPECT_EQ(items[0].center, Vector2(540 - 150, 960));
    bar->fillOrigin = 1;
    EXPECT_EQ(CanvasItems()[0].center, Vector2(540 + 150, 960));
    bar->fillAmount = 0;
    EXPECT_TRUE(CanvasItems().empty());
}

struct FitCase {
    const char* text;
    Vector2 box;
    float fontSize, minFontSize;
    // Whether the fitted size must come out smaller than fontSize; the exact size depends on the
    // font's measurements and is not checked.
    bool shrinks;
};

// The text must fit both ways: the long line is limited by the box's width, TALL and the three
// lines by its height.
TEST_F(UiFixture, BestFitShrinksTextUntilItFitsItsBox) {
    const FitCase cases[] = {
        {"12", {400, 100}, 60, 10, false},
        {"ONE MORE CHANCE FOR TWENTY COINS", {300, 100}, 60, 10, true},
        {"TALL", {1000, 30}, 60, 10, true},
        {"Line one\nLine two\nLine three", {1000, 100}, 60, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Text* t = UiFactory::CreateText(root, "T", c.text, c.fontSize, c.box);
        t->minFontSize = c.minFontSize;
        float size = t->FittedFontSize();
        EXPECT_EQ(size < c.fontSize, c.shrinks);
        Vector2 m = MeasureText(c.text, size, false);
        EXPECT_LE(m.x, c.box.x);
        EXPECT_LE(m.y, c.box.y);
        h.scene().Destroy(t->gameObject());
    }
    Text* floor = UiFactory::CreateText(root, "Floor", "A VERY LONG LABEL THAT CANNOT FIT", 60, {50, 50});
    // Shrinking stops at the minimum even though the text still overflows, and without bestFit the
    // asked size is used unchanged.
    floor->minFontSize = 20;
    EXPECT_EQ(floor->FittedFontSize(), 20);
    floor->bestFit = false;
    EXPECT_EQ(floor->FittedFontSize(), 60);
}

// ---------------------------------------------------------------- automation look-ups

struct LookupCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; they reach the rest of
    // the tree through the button.
    void (*spoil)(Button&);
    bool neighbourStays; // the button beside it, outside its holder, stays offered
};

// Canvas → Panel → { Holder → PlayButton, ShopButton }.
TEST_F(UiFixture, FindActiveButtonSkipsWhatAPlayerCouldNotPress) {
    // Changes to the button or its Holder leave ShopButton alone, since it hangs from Panel. Only
    // disabling the canvas takes both away.
    const LookupCase cases[] = {
        {"object inactive", [](Button& b) { b.gameObject()->SetActive(false); }, true},
        {"parent inactive", [](Button& b) { b.gameObject()->parent()->SetActive(false); }, true},
        {"component disabled", [](Button& b) { b.SetEnabled(false); }, true},
        {"not interactable", [](Button& b) { b.interactable = false; }, true},
        {"group not interactable",
         [](Button& b) { b.gameObject()->parent()->AddComponent<CanvasGroup>()->interactable = false; },
         true},
        {"group invisible",
         [](Button& b) { b.gameObject()->parent()->AddComponent<CanvasGroup>()->alpha = 0; }, true},
        {"collapsed to scale 0",
         [](Button& b) {
             b.transform().SetLocalScale({0, 0, 0});
         },
         true},
        {"canvas disabled", [](Button& b) { b.GetComponentInParent<Canvas>()->SetEnabled(false); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own tree and destroys it afterwards, because the changes are not
        // undone and some add a group to the holder.
        Canvas* cv = UiFactory::CreateCanvas(h.scene(), "C", 1);
        auto* panel = UiFactory::CreateStretched(cv->gameObject(), "Panel")->gameObject();
        auto* holder = UiFactory::CreateStretched(panel, "Holder")->gameObject();
        Button* b = AddButton(holder, "PlayButton", {300, 200}, {0, -300});
        AddButton(panel, "ShopButton", {300, 200}, {0, 300});
        // Shows the button can be found before it is spoiled, so the null below is the effect of
        // the change.
        ASSERT_EQ(EventSystem::FindActiveButton("PlayButton"), b);
        EXPECT_EQ(b->screenCenter(), Vector2(540, 1260));
        c.spoil(*b);
        EXPECT_EQ(EventSystem::FindActiveButton("PlayButton"), nullptr);
        auto names = EventSystem::VisibleButtonNames();
        EXPECT_EQ(std::count(names.begin(), names.end(), "PlayButton"), 0);
        EXPECT_EQ(std::count(names.begin(), names.end(), "ShopButton"), c.neighbourStays ? 1 : 0);
        h.scene().Destroy(cv->gameObject());
        Frame();
    }
}

// The look-up is asked every frame for buttons that are seldom there: one that comes
// back (shown, enabled, made interactable again) is found at once, and one among many
// others by its name alone.
TEST_F(UiFixture, FindActiveButtonFindsAButtonAgainOnceItIsBack) {
    Canvas* cv = UiFactory::CreateCanvas(h.scene(), "C", 1);
    for (int i = 0; i < 5; ++i)
        AddButton(cv->gameObject(), "Other" + std::to_string(i), {100, 100}, {0, -600.0f + 150.0f * i});
    Button* b = AddButton(cv->gameObject(), "RestartButton", {300, 200}, {0, 400});
    const struct {
        const char* name;
        void (*spoil)(Button&);
        // Must undo `spoil` exactly, since all the cases share one button.
        void (*restore)(Button&);
    } cases[] = {
        {"hidden", [](Button& x) { x.gameObject()->SetActive(false); },
         [](Button& x) { x.gameObject()->SetActive(true); }},
        {"disabled", [](Button& x) { x.SetEnabled(false); }, [](Button& x) { x.SetEnabled(true); }},
        {"not interactable", [](Button& x) { x.interactable = false; },
         [](Button& x) { x.interactable = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil(*b);
        EXPECT_EQ(EventSystem::FindActiveButton("RestartButton"), nullptr);
        // The second miss, after a frame, checks that running one does not bring the button back
        // by itself.
        Frame();
        EXPECT_EQ(EventSystem::FindActiveButton("RestartButton"), nullptr);
        c.restore(*b);
        EXPECT_EQ(EventSystem::FindActiveButton("RestartButton"), b) << "back in the same frame";
        EXPECT_EQ(EventSystem::FindActiveButton("Restart"), nullptr) << "the whole name";
    }
    // The copy takes over the name and the inactive state, so neither is found. Once the copy is
    // shown it is the only match, as the original stays hidden.
    b->gameObject()->SetActive(false);
    Button* copy = h.scene().Clone(b->gameObject(), cv->gameObject())->GetComponent<Button>();
    EXPECT_EQ(EventSystem::FindActiveButton("RestartButton"), nullptr) << "a copy of a hidden one";
    copy->gameObject()->SetActive(true);
    EXPECT_EQ(EventSystem::FindActiveButton("RestartButton"), copy);
}

// The higher canvas wins the look-up, and a name held by two visible buttons is listed once. The
// slash is part of the name here, not a path.
TEST_F(UiFixture, FindActiveButtonPrefersTheTopmostOfTheSameName) {
    Canvas* front = UiFactory::CreateCanvas(h.scene(), "Front", 50);
    AddButton(root, "Dialog/Ok", {300, 200}); // under the other one, on the sort order 0 canvas
    Button* high = AddButton(front->gameObject(), "Dialog/Ok", {300, 200}, {0, 400});
    EXPECT_EQ(EventSystem::FindActiveButton("Dialog/Ok"), high);
    EXPECT_EQ(EventSystem::VisibleButtonNames(), (std::vector<std::string>{"Dialog/Ok"}));
    Counts c;
    Track(high, c);
    // The upper button's centre is at screen y 960 - 400 = 560, away from its namesake around 960,
    // so the tap reaches only the button that was found.
    Tap(EventSystem::FindActiveButton("Dialog/Ok")->screenCenter());
    EXPECT_EQ(c.click, 1);
}

// The template's button points at the template's image. In a copy that reference must lead to the
// copy's own image, or pressing one copy would tint the template instead.
TEST_F(UiFixture, ClonedButtonTintsItsOwnImage) {
    SceneObject* tmpl = h.scene().CreateTemplate("Item");
    tmpl->AddComponent<RectTransform>()->sizeDelta = {300, 200};
    auto* image = tmpl->AddComponent<Image>();
    tmpl->AddComponent<Button>()->targetGraphic = image;
    SceneObject* copy = h.scene().Clone(tmpl, root);
    EXPECT_EQ(copy->GetComponent<Button>()->ResolvedTargetGraphic(), copy->GetComponent<Image>());
}
