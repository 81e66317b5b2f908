/*
 * Exercises the renderer end to end: scenes and screen-space items are built, drawn without a
 * window, and judged by probing pixels, reading the collected draw list or counting the frame's
 * draw calls. World sprites come from the fixture's scene and camera, while screen items come from
 * a draw source that is asked for them during the draw. A Draw must come before the At probes,
 * which read the presenter's last picture. Screenshot tests instead hand the engine a presenter,
 * request a path and run one frame. Tests that loop over cases clear away each case's objects or
 * source, so that the next is judged alone. The last tests measure text without any scene.
 */
#include "RenderFixture.h"
#include "TempDir.h"

#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"

#include <SDL2/SDL_image.h>

#include <array>
#include <filesystem>

using namespace engine;
using namespace testing_support;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with only the camera in its
// scene. At 30 pixels a unit with y pointing up, world (x, y) lands on pixel (100 + 30x, 150 -
// 30y).
class RendererTest : public RenderFixture {};

// A source of screen-space items, as the UI layer adds them.
struct ListSource : DrawSource {
    // Read anew at each collection, so items may be added after the source is registered, as long
    // as it is before the draw.
    std::vector<DrawItem> items;
    // Registration lasts exactly as long as the object, so a source must be in scope while Draw
    // runs. It is tied to this object's address: a copy would not be registered.
    ListSource() { RegisterDrawSource(this); }
    ~ListSource() override { UnregisterDrawSource(this); }
    void CollectDraws(DrawList& list) override {
        for (auto& i : items)
            list.Add(i);
    }
};

// Centre and size are in screen pixels with y pointing down, unlike Sprite, which takes world
// units. Callers set text, clip or alignment on the returned item before handing it to a source.
DrawItem ScreenBox(Vector2 center, Vector2 size, Color color, int layer = 0) {
    DrawItem i;
    i.center = center;
    i.size = size;
    i.color = color;
    i.layer = layer;
    return i;
}

TEST_F(RendererTest, ScreenshotShowsSpriteAndLabelOnCameraBackground) {
    TempDir dir;
    Sprite({1, 2, 0}, {2, 2}, Color{1, 0, 0}); // screen centre (130, 90), 60 px wide
    auto* label = eng.scene().CreateObject("Label");
    label->transform.SetPosition({0, -3, 0}); // screen (100, 240)
    auto* text = label->AddComponent<TextRenderer>();
    text->text = "88";
    text->fontSize = 1; // 30 px
    text->color = Color::White();
    eng.engine.SetPresenter(CreateOffscreenPresenter());
    std::string path = (dir / "shot.png").string();
    eng.engine.RequestScreenshot(path);
    eng.Frames(1);
    ASSERT_TRUE(eng.engine.lastScreenshotOk());

    // Reading the file back checks the whole path from scene to disk, not just the presenter's
    // surface.
    SDL_Surface* png = IMG_Load(path.c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(png->w, W);
    EXPECT_EQ(png->h, H);
    EXPECT_TRUE(IsColor(PixelAt(png, 130, 90), RED));
    EXPECT_TRUE(IsColor(PixelAt(png, 5, 5), BG));
    EXPECT_TRUE(IsColor(PixelAt(png, 130, 125), BG)); // just below the box
    // The window of 60 × 40 pixels surrounds the label's centre at (100, 240). Red alone tells
    // glyph from background there (255 against 10), and the red sprite ends at row 120, well above
    // the window.
    int bright = 0;
    for (int y = 220; y < 260; ++y)
        for (int x = 70; x < 130; ++x)
            if (PixelAt(png, x, y).r > 200) ++bright;
    EXPECT_GT(bright, 40) << "the label's glyphs are drawn";
    SDL_FreeSurface(png);
}

TEST_F(RendererTest, ScreenshotToUnwritablePathFailsAndLogs) {
    LogCapture log;
    Sprite({0, 0, 0}, {1, 1}, Color{1, 0, 0});
    eng.engine.SetPresenter(CreateOffscreenPresenter());
    eng.engine.RequestScreenshot("/nonexistent-zentrix-dir/sub/shot.png");
    eng.Frames(1);
    EXPECT_FALSE(eng.engine.lastScreenshotOk());
    EXPECT_TRUE(log.Has("could not be written"));
    // A failed screenshot must not leave missing parent directories behind either.
    EXPECT_FALSE(std::filesystem::exists("/nonexistent-zentrix-dir"));
}

TEST_F(RendererTest, HeadlessFramesWithoutScreenshotDrawNothing) {
    auto p = std::make_unique<OffscreenPresenter>();
    // The engine takes ownership in the next line, so the plain pointer is kept to look at the
    // presenter afterwards. It stays valid only while the engine holds that presenter.
    OffscreenPresenter* raw = p.get();
    eng.engine.SetPresenter(std::move(p));
    eng.Frames(3);
    // A null surface shows that no frame was rendered at all, not merely that nothing visible was
    // drawn.
    EXPECT_EQ(raw->surface(), nullptr);
}

TEST_F(RendererTest, SortingOrderDecidesWhatIsOnTopAndTiesKeepCreationOrder) {
    struct Case {
        int firstOrder, secondOrder;
        Rgb expected;
    } cases[] = {
        {1, 0, RED}, // first (red) has the higher order
        {0, 1, BLUE},
        {0, 0, BLUE}, // tie: the later one is drawn later
        {-5, -5, BLUE},
    };
    // Both sprites cover the same 60 × 60 pixels, so the centre pixel shows whichever was drawn
    // last.
    for (const Case& c : cases) {
        auto* a = Sprite({0, 0, 0}, {2, 2}, Color{1, 0, 0}, c.firstOrder);
        auto* b = Sprite({0, 0, 0}, {2, 2}, Color{0, 0, 1}, c.secondOrder);
        EXPECT_TRUE(IsColor(Draw(100, 150), c.expected)) << c.firstOrder << " vs " << c.secondOrder;
        eng.scene().Destroy(a->gameObject());
        eng.scene().Destroy(b->gameObject());
        // Flushing completes the removal before the next case, whose pixel would otherwise depend
        // on leftover sprites too.
        eng.scene().FlushDestroyed();
    }
}

TEST_F(RendererTest, DrawSourcesGoOverTheWorldAndOrderByLayer) {
    // Spans 120 pixels and so lies under both probes. Its order of 1000 exceeds both layers, which
    // shows that sorting order and layer are not compared with each other.
    Sprite({0, 0, 0}, {4, 4}, Color{1, 0, 0}, 1000);
    ListSource low, high;
    high.items.push_back(ScreenBox({100, 150}, {40, 40}, Color{0, 0, 1}, 5));
    low.items.push_back(ScreenBox({100, 150}, {80, 80}, Color{0, 1, 0}, -100));
    Draw(0, 0);
    EXPECT_TRUE(IsColor(At(100, 150), BLUE)) << "the higher layer of a later-asked source wins";
    // 30 pixels from the centre is outside the blue box (half width 20) but inside the green one
    // (half width 40).
    EXPECT_TRUE(IsColor(At(100 + 30, 150), GREEN)) << "a source is drawn over a world sprite of any order";
}

TEST_F(RendererTest, CollectTakesOnlyActiveEnabledRenderers) {
    // The one renderer that counts. Those that follow are each left out for a different reason:
    // inactive object, disabled component, inactive parent, template, and a label without text.
    Sprite({0, 0, 0}, {1, 1}, Color{1, 0, 0});
    Sprite({0, 0, 0}, {1, 1}, Color{1, 0, 0})->gameObject()->SetActive(false);
    Sprite({0, 0, 0}, {1, 1}, Color{1, 0, 0})->SetEnabled(false);
    auto* parent = eng.scene().CreateObject("Parent");
    auto* child = eng.scene().CreateObject("Child", parent);
    child->AddComponent<SpriteRenderer>();
    parent->SetActive(false);
    auto* tmpl = eng.scene().CreateTemplate("Template");
    tmpl->AddComponent<SpriteRenderer>();
    auto* emptyLabel = eng.scene().CreateObject("EmptyLabel");
    emptyLabel->AddComponent<TextRenderer>();

    DrawList list;
    Renderer::Collect(eng.scene(), list, 0);
    EXPECT_EQ(list.items.size(), 1u);
    camera->SetEnabled(false);
    // The list still holds the sprite from the first call, so finding it empty afterwards also
    // shows that Collect starts the list over instead of appending.
    Color bg = Renderer::Collect(eng.scene(), list, 0);
    EXPECT_TRUE(list.items.empty()) << "without a camera the world is not drawn";
    EXPECT_EQ(bg, Color::Black());
}

TEST_F(RendererTest, SpritesFollowScaleRotationAndParent) {
    auto* parent = eng.scene().CreateObject("Parent");
    parent->transform.SetPosition({-1, 0, 0});
    parent->transform.SetLocalScale({2, 2, 1});
    auto* child = eng.scene().CreateObject("Bar", parent);
    // The parent's scale applies to the offset as well: -1 + 2 × 1 = 1, which is screen column
    // 130.
    child->transform.SetLocalPosition({1, 0, 0}); // world (1, 0)
    child->transform.SetLocalRotation(90);
    auto* s = child->AddComponent<SpriteRenderer>();
    s->size = {2, 0.25f}; // world 4 × 0.5, stood upright by the rotation
    s->color = Color{0, 1, 0};
    Draw(0, 0);
    // Upright, the bar covers rows 90 to 210 and about 15 columns around 130, so rows 100 and 200
    // are inside. Without the rotation it would cover columns 70 to 190, and the probe at column
    // 170 would be green.
    EXPECT_TRUE(IsColor(At(130, 150 - 50), GREEN));
    EXPECT_TRUE(IsColor(At(130, 150 + 50), GREEN));
    EXPECT_TRUE(IsColor(At(130 + 40, 150), BG));
}

TEST_F(RendererTest, InterpolatingBodiesAreDrawnBetweenTheirLastTwoSteps) {
    struct Case {
        bool interpolate;
        float alpha;
        float expectedX; // screen x of the body's sprite; one step moves it 3 px
    } cases[] = {{true, 0, 100}, {true, 0.5f, 101.5f}, {true, 1, 103}, {false, 0, 103}, {false, 0.5f, 103}};
    for (const Case& c : cases) {
        auto* ball = eng.scene().CreateObject("Ball");
        ball->AddComponent<SpriteRenderer>();
        auto* rb = ball->AddComponent<Rigidbody2D>();
        rb->interpolate = c.interpolate;
        ball->AddComponent<CircleCollider2D>();
        auto* trail = eng.scene().CreateObject("Trail", ball); // a child rides along
        trail->transform.SetLocalPosition({0, 1, 0});
        trail->AddComponent<SpriteRenderer>();
        // One step takes the body from column 100 to 103. With interpolation, alpha 0.5 gives 100
        // + 0.5 × 3 = 101.5; without it the latest position is used whatever the alpha.
        rb->SetVelocity({6, 0}); // 0.1 units a step
        eng.Frames(1);
        DrawList list;
        // The collected items are checked rather than pixels because they keep fractions of a
        // pixel such as 101.5.
        Renderer::Collect(eng.scene(), list, c.alpha);
        ASSERT_EQ(list.items.size(), 2u);
        EXPECT_NEAR(list.items[0].center.x, c.expectedX, 0.05f) << c.interpolate << " " << c.alpha;
        EXPECT_NEAR(list.items[1].center.x, c.expectedX, 0.05f)
            << "child, " << c.interpolate << " " << c.alpha;
        // The child sits one unit above the body, 30 pixels up, and must get the same horizontal
        // shift as its parent or it would lag or lead by up to a step.
        EXPECT_NEAR(list.items[1].center.y, 150 - 30, 0.05f);
        eng.scene().Destroy(ball);
        eng.scene().FlushDestroyed();
    }
}

TEST_F(RendererTest, EveryShapeCoversItsCentreExceptTheRing) {
    // EITHER marks corners whose coverage depends on the shape's rounding or soft edge, and which
    // are therefore not checked.
    enum { EMPTY, COVERED, EITHER };
    struct Case {
        Shape shape;
        int centre, corner; // corner: inside the 3 × 3 box, 1 px from its top-left corner
    } cases[] = {{Shape::box, COVERED, COVERED},    {Shape::roundedBox, COVERED, EITHER},
                 {Shape::circle, COVERED, EMPTY},   {Shape::ring, EMPTY, EMPTY},
                 {Shape::star, COVERED, EMPTY},     {Shape::beam, COVERED, EITHER},
                 {Shape::triangle, COVERED, EMPTY}, {Shape::diamond, COVERED, EMPTY},
                 {Shape::arrow, COVERED, EMPTY},    {Shape::cross, COVERED, EITHER},
                 {Shape::plus, COVERED, EMPTY}};
    for (const Case& c : cases) {
        auto* s = Sprite({0, 0, 0}, {3, 3}, Color{1, 0, 0}, 0, c.shape);
        Rgb centre = Draw(100, 150);
        // The shape spans 90 pixels, 45 to each side of the centre, so an offset of 44 is one
        // pixel inside its box.
        Rgb corner = At(100 - 44, 150 - 44);
        const int shape = static_cast<int>(c.shape);
        EXPECT_EQ(c.centre == COVERED, centre.r > 200) << "centre of shape " << shape;
        if (c.corner != EITHER) {
            EXPECT_EQ(c.corner == COVERED, corner.r > 200) << "corner of shape " << shape;
        }
        if (c.corner == EMPTY) {
            // Stricter than the check above: a half-covered corner could stay below 200 in red and
            // still differ from the background.
            EXPECT_TRUE(IsColor(corner, BG)) << "corner of shape " << shape;
        }
        eng.scene().Destroy(s->gameObject());
        eng.scene().FlushDestroyed();
    }
}

// A box keeps its left part: at 0.5 column 80 is filled and column 120 is not. A circle fills
// clockwise from the top: 0.25 covers the upper right quarter, and 0.75 leaves only the upper left
// one empty. A fill of 0 draws nothing at the probe.
TEST_F(RendererTest, FillFractionCutsBoxesHorizontallyAndCirclesRadially) {
    struct Case {
        Shape shape;
        float fill;
        int x, y; // probe, screen pixels (the shape spans 100 ± 45)
        bool covered;
    } cases[] = {
        {Shape::box, 0.5f, 100 - 20, 150, true},           {Shape::box, 0.5f, 100 + 20, 150, false},
        {Shape::box, 0.0f, 100 - 20, 150, false},          {Shape::circle, 0.25f, 100 + 20, 150 - 20, true},
        {Shape::circle, 0.25f, 100 - 20, 150 - 20, false}, {Shape::circle, 0.25f, 100 + 20, 150 + 20, false},
        {Shape::circle, 0.75f, 100 - 20, 150 + 20, true},  {Shape::circle, 0.75f, 100 - 20, 150 - 20, false},
    };
    for (const Case& c : cases) {
        auto* s = Sprite({0, 0, 0}, {3, 3}, Color{1, 0, 0}, 0, c.shape);
        s->fill = c.fill;
        Rgb p = Draw(c.x, c.y);
        EXPECT_EQ(p.r > 200, c.covered)
            << static_cast<int>(c.shape) << " fill " << c.fill << " at " << c.x << "," << c.y;
        eng.scene().Destroy(s->gameObject());
        eng.scene().FlushDestroyed();
    }
}

TEST_F(RendererTest, GradientFillsFromTopToBottom) {
    auto* s = Sprite({0, 0, 0}, {3, 6}, Color{1, 0, 0});
    s->useGradient = true;
    s->color2 = Color{0, 0, 1};
    Draw(0, 0);
    // The sprite is 180 pixels tall, so the outer probes lie 5 pixels from its ends. About 3% of
    // the other colour is mixed in there, roughly 7 of 255, well within the limit of 35.
    Rgb top = At(100, 150 - 85), bottom = At(100, 150 + 85), middle = At(100, 150);
    EXPECT_GT(top.r, 220);
    EXPECT_LT(top.b, 35);
    EXPECT_GT(bottom.b, 220);
    EXPECT_LT(bottom.r, 35);
    EXPECT_NEAR(middle.r, 128, 20);
}

TEST_F(RendererTest, ClipRectConfinesAnItem) {
    ListSource src;
    DrawItem box = ScreenBox({100, 150}, {100, 100}, Color{0, 1, 0});
    // Position then size, in screen pixels: columns 50 to 100 of a box that spans 50 to 150.
    box.clip = Rect{50, 100, 50, 100}; // left half of the box only
    src.items.push_back(box);
    Draw(0, 0);
    EXPECT_TRUE(IsColor(At(75, 150), GREEN));
    EXPECT_TRUE(IsColor(At(125, 150), BG));
}

TEST_F(RendererTest, TextAlignsInItsBox) {
    struct Case {
        int align;
        int probeFrom, probeTo; // columns where the glyphs must be
    } cases[] = {{-1, 20, 60}, {0, 80, 120}, {1, 140, 180}};
    for (const Case& c : cases) {
        // Declared inside the loop so that it unregisters at the end of each case; otherwise the
        // text of earlier alignments would be drawn as well.
        ListSource src;
        DrawItem t;
        t.text = "III";
        t.fontPx = 30;
        t.bold = true;
        t.color = Color::White();
        t.center = {100, 150};
        t.size = {160, 40}; // columns 20..180
        t.align = c.align;
        src.items.push_back(t);
        Draw(0, 0);
        // Each bright pixel in the box's rows counts as inside or outside the expected columns.
        // Requiring none outside catches text that is misplaced or drawn twice, not just missing.
        int inside = 0, outside = 0;
        for (int x = 0; x < W; ++x)
            for (int y = 130; y < 170; ++y)
                if (At(x, y).r > 150) ++(x >= c.probeFrom && x < c.probeTo ? inside : outside);
        EXPECT_GT(inside, 30) << "align " << c.align;
        EXPECT_EQ(outside, 0) << "align " << c.align;
    }
}

// Plain shapes share one call (on the software renderer, which the off-screen presenter
// uses, they are copies from the shape atlas: no call at all); circles and rings (quads
// from the sprite sheet) in layers of their own add one call for each run of them.
TEST_F(RendererTest, ThousandSpritesGoOutInOneGeometryCall) {
    // Leaves out circles and rings, which take another route and are added further down. The grid
    // of 40 columns by 25 rows lies wholly on screen.
    const Shape shapes[] = {Shape::roundedBox, Shape::diamond, Shape::star, Shape::box, Shape::beam};
    for (int i = 0; i < 1000; ++i)
        Sprite({-3 + (i % 40) * 0.15f, -4 + (i / 40) * 0.3f, 0}, {0.2f, 0.2f}, Color{1, 0.5f, 0}, i % 7,
               shapes[i % 5]);
    Draw(0, 0);
    const RenderStats& st = presenter.lastFrameStats();
    EXPECT_EQ(st.items, 1000);
    EXPECT_EQ(st.geometryCalls, 0);
    EXPECT_EQ(st.cachedShapes, 1000);
    for (int i = 0; i < 200; ++i)
        Sprite({-3 + (i % 40) * 0.15f, -4 + (i / 40) * 0.3f, 0}, {0.2f, 0.2f}, Color{0, 0.5f, 1}, 10,
               i % 2 ? Shape::circle : Shape::ring);
    Draw(0, 0);
    EXPECT_EQ(presenter.lastFrameStats().atlasShapes, 200);
    // The 200 share order 10, above the 0 to 6 of the plain shapes, so they form one unbroken run
    // and need one call.
    EXPECT_EQ(presenter.lastFrameStats().geometryCalls, 1);

    // Labels above every sprite add one text run: still a handful of calls.
    for (int i = 0; i < 20; ++i) {
        auto* o = eng.scene().CreateObject("Label");
        o->transform.SetPosition({-3 + i * 0.3f, 0, 0});
        o->AddComponent<TextRenderer>()->text = std::to_string(i);
    }
    Draw(0, 0);
    EXPECT_EQ(presenter.lastFrameStats().atlasTexts, 20) << "numbers come from the glyph atlas";
    EXPECT_EQ(presenter.lastFrameStats().textDraws, 0);
    // One call for the run of circles and rings and at most one more for the labels' glyphs.
    EXPECT_LE(presenter.lastFrameStats().geometryCalls, 2);
}

// A text from the glyph atlas lands where its own texture would: the same ink box
// about the item's centre, to a pixel, for each alignment.
TEST_F(RendererTest, AtlasTextIsPlacedAsItsTextureWouldBe) {
    TempDir dir;
    ListSource src;
    const int aligns[] = {-1, 0, 1};
    for (int k = 0; k < 3; ++k)
        for (bool viaTexture : {false, true}) {
            // Plain items are centred on rows 40, 80 and 120, wrapped ones on 160, 200 and 240.
            // Boxes 36 pixels high at a spacing of 40 do not overlap, so each can be measured by
            // itself.
            DrawItem t = ScreenBox({100, (viaTexture ? 160.0f : 40.0f) + 40.0f * static_cast<float>(k)},
                                   {80, 36}, Color::White(), 5);
            t.text = "2048";
            t.fontPx = 24;
            t.align = aligns[k];
            t.wrap = viaTexture; // wrapped text keeps its own texture
            src.items.push_back(t);
        }
    eng.engine.SetPresenter(CreateOffscreenPresenter());
    std::string path = (dir / "text.png").string();
    eng.engine.RequestScreenshot(path);
    eng.Frames(1);
    ASSERT_TRUE(eng.engine.lastScreenshotOk());
    SDL_Surface* png = IMG_Load(path.c_str());
    ASSERT_NE(png, nullptr);
    // Ink box of bright pixels around a centre, relative to it.
    auto ink = [&](int cx, int cy) {
        // The starting values are reversed on purpose: with no bright pixel the left edge stays
        // greater than the right, which the ASSERT_LT below detects. The columns reach 5 pixels
        // past the box on each side, so slight overhang is measured too.
        int x0 = 1000, y0 = 1000, x1 = -1000, y1 = -1000;
        for (int y = cy - 18; y < cy + 18; ++y)
            for (int x = cx - 45; x < cx + 45; ++x)
                if (x >= 0 && y >= 0 && x < W && y < H && PixelAt(png, x, y).r > 128) {
                    x0 = std::min(x0, x - cx);
                    x1 = std::max(x1, x - cx);
                    y0 = std::min(y0, y - cy);
                    y1 = std::max(y1, y - cy);
                }
        return std::array<int, 4>{x0, y0, x1, y1};
    };
    for (int k = 0; k < 3; ++k) {
        const auto atlas = ink(100, 40 + 40 * k), texture = ink(100, 160 + 40 * k);
        ASSERT_LT(atlas[0], atlas[2]) << "no ink, align " << aligns[k];
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(atlas[i], texture[i], 1) << "align " << aligns[k] << " edge " << i;
    }
    SDL_FreeSurface(png);
}

TEST(MeasureTextTest, GrowsWithTextSizeLinesAndWeight) {
    Vector2 hi = MeasureText("Hi", 20);
    Vector2 hello = MeasureText("Hello", 20);
    Vector2 big = MeasureText("Hello", 40);
    Vector2 bold = MeasureText("Hello", 20, true);
    Vector2 twoLines = MeasureText("Hello\nHi", 20);
    EXPECT_GT(hi.x, 0);
    EXPECT_GT(hello.x, hi.x);
    // Twice the font size must give about twice the width, with a tolerance of 15% of the smaller
    // width instead of exact equality.
    EXPECT_NEAR(big.x, 2 * hello.x, 0.15f * hello.x);
    EXPECT_NEAR(hello.y, 20 * 1.17f, 3);
    EXPECT_GE(bold.x, hello.x);
    // The width of several lines is that of the widest, here the first, while heights add up line
    // by line.
    EXPECT_FLOAT_EQ(twoLines.x, hello.x);
    EXPECT_FLOAT_EQ(twoLines.y, 2 * hello.y);
    EXPECT_EQ(MeasureText("", 20).x, 0);
}

TEST(MeasureTextTest, WrapsWordsWithinTheWidth) {
    const std::string text = "the quick brown fox jumps over the lazy dog";
    Vector2 one = MeasureText(text, 20);
    Vector2 wrapped = MeasureText(text, 20, false, one.x / 2.5f);
    EXPECT_LE(wrapped.x, one.x / 2.5f);
    // Each line holds at most 1 / 2.5 = 40% of the full width, so two lines cannot take the whole
    // text and at least three are needed.
    EXPECT_GE(wrapped.y, 3 * one.y);
    // A single word wider than the width keeps its line.
    Vector2 word = MeasureText("unbreakable", 20, false, 10);
    // Words are not split, so the limit of 10 pixels adds no line here. The width is left
    // unchecked, since a lone long word may exceed the limit.
    EXPECT_FLOAT_EQ(word.y, one.y);
}

} // namespace
