/*
 * Runs the SDL window presenter against SDL's dummy video driver and checks what it passes to the
 * engine and what it draws. The tests push synthetic SDL events into SDL's own queue; Poll lets
 * the presenter take them in and then samples Input, after which the engine's lifecycle flags and
 * the Input getters are read. The drawing tests run frames instead and look at the presenter's
 * statistics or at a screenshot read back from disk. The fixture must set the driver variable
 * before the window is created, and it puts the old value back once the presenter is gone.
 */
#include "TempDir.h"
#include "TestEngine.h"

#include "engine/Screen.h"
#include "engine/input/Input.h"
#include "engine/sdl/SdlPresenter.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace engine;
using testing_support::HeadlessEngine;

namespace {

// The window presenter on SDL's display-less video driver: real window events,
// no X server needed.
struct SdlPresenterTest : ::testing::Test {
    std::string savedDriver;
    // Tells an unset variable from one set to an empty value, so that TearDown knows whether to
    // restore it or unset it.
    bool hadDriver = false;
    HeadlessEngine eng{EngineConfig{.headless = false, .screenWidth = 450, .screenHeight = 800}};
    // Not owned: the engine holds the presenter after SetUp, and this pointer dangles once
    // TearDown hands the engine a null one.
    Presenter* presenter = nullptr;

    void SetUp() override {
        // The value is copied into a string because the pointer from getenv may not survive the
        // setenv below.
        if (const char* d = std::getenv("SDL_VIDEODRIVER")) {
            hadDriver = true;
            savedDriver = d;
        }
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // The last argument 0 keeps an audio driver that the environment already chose; the video
        // driver above is overwritten in any case.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::string error;
        auto p = CreateWindowPresenter(eng.engine, 300, 500, error);
        // A fatal failure here makes gtest skip the test body, but TearDown still runs and
        // restores the environment.
        ASSERT_NE(p, nullptr) << error;
        // The raw pointer has to be taken before the move, which leaves p empty.
        presenter = p.get();
        eng.engine.SetPresenter(std::move(p));
    }
    void TearDown() override {
        // The presenter goes first, while the driver variable still has the value it was created
        // under.
        eng.engine.SetPresenter(nullptr);
        if (hadDriver)
            setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
        else
            unsetenv("SDL_VIDEODRIVER");
    }
    // SDL_PushEvent copies the event into the queue, so a local is enough. The braces zero the
    // fields that are not set here.
    static void PushWindow(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    static void PushButton(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    static void PushKey(Uint32 type, SDL_Keycode key, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&e);
    }
    // Both steps are needed: PollEvents takes in what waits in SDL's queue, and Sample turns it
    // into the state that the Input getters report. No engine frame runs, so each call is exactly
    // one sampling.
    void Poll() {
        presenter->PollEvents(eng.engine);
        Input::Sample();
    }
};

// The engine was configured for 450×800 and the window asked for 300×500, so these numbers come
// from the window.
TEST_F(SdlPresenterTest, ScreenIsTheDrawableSize) {
    EXPECT_TRUE(presenter->isWindowed());
    EXPECT_EQ(Screen::width(), 300);
    EXPECT_EQ(Screen::height(), 500);
}

// The cases build on each other, so their order matters: minimizing pauses but leaves the focus,
// restoring ends the pause, and losing the focus does not pause.
TEST_F(SdlPresenterTest, WindowEventsDriveTheLifecycle) {
    struct Case {
        Uint8 event;
        bool paused, focused;
    } cases[] = {{SDL_WINDOWEVENT_MINIMIZED, true, true},
                 {SDL_WINDOWEVENT_RESTORED, false, true},
                 {SDL_WINDOWEVENT_FOCUS_LOST, false, false},
                 {SDL_WINDOWEVENT_FOCUS_GAINED, false, true}};
    for (const Case& c : cases) {
        PushWindow(c.event);
        Poll();
        EXPECT_EQ(eng.engine.isPaused(), c.paused) << int(c.event);
        EXPECT_EQ(eng.engine.isFocused(), c.focused) << int(c.event);
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    Poll();
    EXPECT_TRUE(eng.engine.quitRequested());
}

TEST_F(SdlPresenterTest, LeftButtonIsThePointerAndOtherButtonsAreIgnored) {
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5);
    Poll();
    EXPECT_FALSE(Input::GetPointerHeld());
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 40, 60);
    Poll();
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_EQ(Input::pointerPosition(), (Vector2{40, 60}));
    // The move and the release arrive in one poll, and the later event decides the position: 75,
    // 95 rather than 70, 90.
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 70;
    move.motion.y = 90;
    SDL_PushEvent(&move);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 75, 95);
    Poll();
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_FALSE(Input::GetPointerHeld());
    EXPECT_EQ(Input::pointerPosition(), (Vector2{75, 95}));
}

// Escape and the back key map to the same engine key, so each case must end with the key released,
// or the next press would not count as new.
TEST_F(SdlPresenterTest, EscapeBackAndSpaceBecomeKeysWithoutRepeats) {
    struct Case {
        SDL_Keycode sym;
        Key key;
    } cases[] = {{SDLK_ESCAPE, Key::escape}, {SDLK_AC_BACK, Key::escape}, {SDLK_SPACE, Key::space}};
    for (const Case& c : cases) {
        PushKey(SDL_KEYDOWN, c.sym);
        Poll();
        EXPECT_TRUE(Input::GetKeyDown(c.key)) << c.sym;
        PushKey(SDL_KEYUP, c.sym);
        // Release and repeat share one poll: if the repeat counted as a press, the key would be
        // held again afterwards.
        PushKey(SDL_KEYDOWN, c.sym, true); // auto-repeat: not a new press
        Poll();
        EXPECT_FALSE(Input::GetKey(c.key)) << c.sym;
    }
    // A key with no mapping must not show up as one of the mapped ones.
    PushKey(SDL_KEYDOWN, SDLK_a);
    Poll();
    EXPECT_FALSE(Input::GetKeyDown(Key::escape));
    EXPECT_FALSE(Input::GetKeyDown(Key::space));
}

TEST_F(SdlPresenterTest, FramesDrawIntoTheWindow) {
    eng.scene().CreateObject("Main Camera")->AddComponent<Camera>();
    eng.scene().CreateObject("Dot")->AddComponent<SpriteRenderer>();
    eng.Frames(3);
    auto* window = static_cast<SdlPresenter*>(presenter);
    EXPECT_EQ(window->lastFrameStats().items, 1);
    // One geometry call, or on the software renderer one copy from the shape atlas.
    EXPECT_EQ(window->lastFrameStats().geometryCalls + window->lastFrameStats().cachedShapes, 1);
}

// A window wider than the screen draws the game in its centred column; a screenshot is
// the whole window as the player sees it, bars included, not the column alone.
TEST_F(SdlPresenterTest, AScreenshotOfAWideWindowShowsTheColumnWhereTheWindowDrawsIt) {
    Screen::SetMaxAspect(9.0f / 16.0f); // the game's portrait column (each engine sets its own)
    // The column is 600 × 9/16 = 337.5 wide, which leaves about 181 on each side of the 700. So x
    // = 5 and x = 694 lie in the bars and x = 350 in the column.
    presenter->Resize(700, 600, Rect{0, 0, 700, 600});
    ASSERT_GT(Screen::column().x, 100) << "a column with bars on both sides";
    eng.scene().CreateObject("Main Camera")->AddComponent<Camera>();
    auto* fill = eng.scene().CreateObject("Fill")->AddComponent<SpriteRenderer>();
    fill->size = {100, 100}; // far beyond the camera's view: the whole column
    fill->color = Color::RGBA8(255, 0, 0);
    eng.Frames(1);
    testing_support::TempDir dir;
    const auto file = dir / "wide.png";
    ASSERT_TRUE(presenter->DrawFrame(eng.scene(), 1, file.string()));
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // One known format with 4 bytes a pixel, whatever the PNG loader returned; the pixel
    // arithmetic in red depends on it.
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->w, 700);
    ASSERT_EQ(shot->h, 600);
    // Rows are stepped by pitch, which may be larger than the width times 4. The limits leave room
    // for small colour differences.
    auto red = [&](int x, int y) {
        Uint32 p = *reinterpret_cast<Uint32*>(static_cast<Uint8*>(shot->pixels) + y * shot->pitch + x * 4);
        Uint8 r, g, b;
        SDL_GetRGB(p, shot->format, &r, &g, &b);
        return r > 200 && g < 50 && b < 50;
    };
    EXPECT_FALSE(red(5, 300)) << "the left bar";
    EXPECT_TRUE(red(350, 300)) << "the column's middle";
    EXPECT_FALSE(red(694, 300)) << "the right bar";
    SDL_FreeSurface(shot);
}

} // namespace
