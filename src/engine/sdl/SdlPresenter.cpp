/*
 * Opens a window with an SDL renderer, turns SDL events into engine input and state changes, and
 * presents the drawn frames. CreateWindowPresenter must set up Screen before it constructs the
 * presenter, because the constructor takes the safe area from there as fractions of the display.
 * From then on UpdateScreen gives Screen the renderer's real output size with those fractions
 * scaled to it. Moves of the window go through _placement, which PollEvents lets check the result
 * for as long as it is watching.
 */
#include "engine/sdl/SdlPresenter.h"

#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/render/FontCache.h"
#include "engine/runtime/Engine.h"
#include "engine/sdl/SavePng.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace engine {
namespace {

// Starts SDL's video on the display the environment names. Left to itself SDL falls
// back to its off-screen driver when the display does not answer, and the game would
// run in a window nobody can see; a driver chosen in SDL_VIDEODRIVER is used as is.
bool StartVideo(std::string& error) {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    // A variable that is set but empty counts as not set.
    if (chosen && *chosen) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return true;
        error = std::string("the video system could not start: ") + SDL_GetError();
        return false;
    }
    // A browser's SDL has one display, the page's canvas.
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        // Looks through the drivers built into SDL. Once this one is found the result is final
        // either way, and the display variables below are not consulted.
        if (std::string_view(SDL_GetVideoDriver(i)) != "emscripten") continue;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return true;
        error = std::string("the page's canvas could not be used: ") + SDL_GetError();
        return false;
    }
    std::string names, why;
    // Wayland is tried before X11, and a failure moves on to the next. If both fail, the message
    // names both, as in "'wayland-0' (WAYLAND_DISPLAY) or ':0' (DISPLAY)", followed by the two
    // reasons.
    for (auto [variable, driver] : {std::pair{"WAYLAND_DISPLAY", "wayland"}, std::pair{"DISPLAY", "x11"}}) {
        const char* display = std::getenv(variable);
        if (!display || !*display) continue;
        // Naming the driver keeps SDL from choosing another one by itself; override priority lets
        // the second round replace the first round's choice.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return true;
        names += std::string(names.empty() ? "" : " or ") + "'" + display + "' (" + variable + ")";
        why += std::string(why.empty() ? "" : "; ") + driver + ": " + SDL_GetError();
    }
    error = names.empty() ? "no display is set (DISPLAY and WAYLAND_DISPLAY are empty)"
                          : "the display " + names + " cannot be opened: " + why;
    return false;
}

// The SDL window as the placement sees it.
class SdlMover : public WindowMover {
  public:
    // The window is borrowed. A mover lives on the stack for one call into _placement, while the
    // position it requests may be granted, changed or delayed by the window manager.
    explicit SdlMover(SDL_Window* window) : _window(window) {}
    void Position(int& x, int& y) const override { SDL_GetWindowPosition(_window, &x, &y); }
    void RequestPosition(int x, int y) override { SDL_SetWindowPosition(_window, x, y); }

  private:
    SDL_Window* _window;
};

} // namespace

void PreferNativeWindowSurface() {
    // Default priority lets a value from the environment or from a stronger hint win.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
}

SdlPresenter::SdlPresenter(int width, int height, std::string& error) {
    // The click that gives the window focus also reaches the game instead of being swallowed.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A full-screen window stays up when another window takes the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (!StartVideo(error)) return;
    // Set only after a successful start, so the destructor does not quit a subsystem this object
    // never started.
    _videoInit = true;
    // Each side falls back by itself: 0x600 becomes DEFAULT_WIDTH x 600.
    if (width <= 0) width = DEFAULT_WIDTH;
    if (height <= 0) height = DEFAULT_HEIGHT;
    _window = SDL_CreateWindow(TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!_window) {
        error = std::string("the window could not be opened: ") + SDL_GetError();
        return;
    }
    PreferNativeWindowSurface();
    // Tries acceleration with vsync, then without it, then software. The error reported below is
    // the one of the last attempt.
    _sdlRenderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!_sdlRenderer) _sdlRenderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED);
    if (!_sdlRenderer) _sdlRenderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
    if (!_sdlRenderer) {
        error = std::string("no renderer for the window: ") + SDL_GetError();
        return;
    }
    _renderer = std::make_unique<Renderer>(_sdlRenderer);

    // Must be read before UpdateScreen replaces the display size. A safe area with y 100 and
    // height 1800 on a 1000x2000 display is kept as 0.05 and 0.9; a 500x1000 window then gets y 50
    // and height 900.
    Rect sa = Screen::displaySafeArea();
    float sw = static_cast<float>(Screen::displayWidth()), sh = static_cast<float>(Screen::displayHeight());
    _safeFraction = {sa.x / sw, sa.y / sh, sa.width / sw, sa.height / sh};
    UpdateScreen();
    LogInfo("Window " + std::to_string(Screen::displayWidth()) + "x" +
            std::to_string(Screen::displayHeight()) + " (" + rendererName() + ")");
    _ownsAudio = Audio::Open();
}

SdlPresenter::~SdlPresenter() {
    // The engine Renderer goes before the SDL renderer it was given, that one before its window,
    // and the video subsystem last. The handles are checked because the constructor may have
    // returned early.
    if (_ownsAudio) Audio::Close();
    _renderer.reset();
    if (_sdlRenderer) SDL_DestroyRenderer(_sdlRenderer);
    if (_window) SDL_DestroyWindow(_window);
    FontCache::Instance().Shutdown();
    if (_videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::string SdlPresenter::rendererName() const {
    SDL_RendererInfo info{};
    if (_sdlRenderer && SDL_GetRendererInfo(_sdlRenderer, &info) == 0 && info.name) return info.name;
    return "none";
}

void SdlPresenter::UpdateScreen() {
    int w = 0, h = 0;
    // A failed query or an empty output keeps the previous display size, so Screen does not get a
    // zero to divide by.
    if (SDL_GetRendererOutputSize(_sdlRenderer, &w, &h) != 0 || w <= 0 || h <= 0) return;
    float fw = static_cast<float>(w), fh = static_cast<float>(h);
    Screen::SetDisplay(w, h, Screen::dpi(),
                       Rect{_safeFraction.x * fw, _safeFraction.y * fh, _safeFraction.width * fw,
                            _safeFraction.height * fh});
}

bool SdlPresenter::isFullscreen() const {
    // SDL's desktop full-screen flag includes the plain full-screen bit, so this is true for
    // either mode.
    return _window && (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlPresenter::SetFullscreen(bool on) {
    if (!_window || on == isFullscreen()) return;
    // Has to happen before the switch; afterwards SDL reports the full-screen geometry.
    if (on) {
        // Remember the window's place to come back to it (and to store it).
        SDL_GetWindowPosition(_window, &_windowed.x, &_windowed.y);
        SDL_GetWindowSize(_window, &_windowed.width, &_windowed.height);
    }
    if (SDL_SetWindowFullscreen(_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        LogWarning(std::string("The window cannot switch to ") + (on ? "full screen" : "a window") + ": " +
                   SDL_GetError());
    else if (!on && _windowed.width > 0) {
        // Back exactly where it was, whatever the manager adds on the way back.
        SdlMover mover(_window);
        _placement.MoveTo(mover, _windowed.x, _windowed.y);
    }
    UpdateScreen();
}

WindowPlace SdlPresenter::place() const {
    // In full screen the remembered window place is given, so a caller that stores it gets the
    // window's geometry and not the display's.
    if (isFullscreen()) return _windowed;
    WindowPlace p;
    SDL_GetWindowPosition(_window, &p.x, &p.y);
    SDL_GetWindowSize(_window, &p.width, &p.height);
    return p;
}

bool SdlPresenter::MoveTo(const WindowPlace& p) {
    constexpr int MIN_SIDE = 64;      // smallest window worth restoring
    constexpr int MIN_ON_SCREEN = 64; // of its top strip on some display, to be reachable
    // On false the window is left as it was: too small, too large for the displays, or out of
    // reach on them.
    if (!_window || p.width < MIN_SIDE || p.height < MIN_SIDE) return false;
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect d{};
        if (SDL_GetDisplayUsableBounds(i, &d) != 0) continue;
        if (p.width > d.w || p.height > d.h) continue;
        // Width of the part of the window that lies on this display. On a display from 0 to 1920,
        // an 800 wide window at x 1880 overlaps by 40 and is refused, at x 1800 by 120 and is
        // accepted; x -700 gives 100 and passes too.
        const int overlapX = std::min(p.x + p.width, d.x + d.w) - std::max(p.x, d.x);
        // The top edge must lie on the display with more than MIN_ON_SCREEN below it: with usable
        // bounds from 0 to 1040, y may be 0 to 975.
        const bool topOnDisplay = p.y >= d.y && p.y < d.y + d.h - MIN_ON_SCREEN;
        if (overlapX < MIN_ON_SCREEN || !topOnDisplay) continue;
        SDL_SetWindowSize(_window, p.width, p.height);
        SdlMover mover(_window);
        _placement.MoveTo(mover, p.x, p.y);
        UpdateScreen();
        return true;
    }
    return false;
}

void SdlPresenter::Resize(int width, int height, Rect safeArea) {
    if (width <= 0 || height <= 0) return;
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);
    // A safe area without a size stands for the whole screen.
    _safeFraction = (safeArea.width > 0 && safeArea.height > 0)
                        ? Rect{safeArea.x / fw, safeArea.y / fh, safeArea.width / fw, safeArea.height / fh}
                        : Rect{0, 0, 1, 1};
    // The window size is in window coordinates; on a high-density screen the drawable
    // has more pixels than that.
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(_window, &ww, &wh);
    SDL_GetRendererOutputSize(_sdlRenderer, &dw, &dh);
    // Drawable pixels per window unit, measured across the width and used for both sides. At
    // density 2 a request for 1200x800 pixels sets a 600x400 window; the 0.5 rounds to the nearest
    // unit.
    const float density = (ww > 0 && dw > 0) ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
    SDL_SetWindowSize(_window, std::max(1, static_cast<int>(fw / density + 0.5f)),
                      std::max(1, static_cast<int>(fh / density + 0.5f)));
    UpdateScreen();
}

Vector2 SdlPresenter::ToDrawable(int x, int y) const {
    int ww = 0, wh = 0;
    // Mouse events come in window units while Screen counts drawable pixels. In an 800 wide window
    // with 1600 pixels, x 100 becomes 200 before DisplayToScreen maps it on.
    SDL_GetWindowSize(_window, &ww, &wh);
    float sx = ww > 0 ? static_cast<float>(Screen::displayWidth()) / static_cast<float>(ww) : 1.0f;
    float sy = wh > 0 ? static_cast<float>(Screen::displayHeight()) / static_cast<float>(wh) : 1.0f;
    return Screen::DisplayToScreen({static_cast<float>(x) * sx, static_cast<float>(y) * sy});
}

void SdlPresenter::PollEvents(Engine& engine) {
    SDL_Event e;
    // Skipped in full screen, where the position is not that of the placed window. Pumping only
    // gathers events into the queue, so the loop below still receives them.
    if (_placement.watching() && !isFullscreen()) {
        SDL_PumpEvents(); // where the manager put the window, as far as it told by now
        SdlMover mover(_window);
        _placement.Check(mover);
    }
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            engine.Quit();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                Input::Push({e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::pointerDown
                                                           : InputEvent::Type::pointerUp,
                             ToDrawable(e.button.x, e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            // Moves are pushed whether or not a button is held.
            Input::Push({InputEvent::Type::pointerMove, ToDrawable(e.motion.x, e.motion.y)});
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key yields a single keyDown, and holding F11 does not flip the mode over and
            // over.
            if (e.key.repeat) break;
            SDL_Keycode k = e.key.keysym.sym;
            // F11 and Alt+Enter switch between the window and full screen.
            if (e.type == SDL_KEYDOWN && (k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) &&
                                                            (e.key.keysym.mod & KMOD_ALT)))) {
                SetFullscreen(!isFullscreen());
                break;
            }
            // The system's back key, as on Android, acts as escape.
            bool escape = k == SDLK_ESCAPE || k == SDLK_AC_BACK;
            if (!escape && k != SDLK_SPACE && k != SDLK_p) break;
            InputEvent ev{e.type == SDL_KEYDOWN ? InputEvent::Type::keyDown : InputEvent::Type::keyUp, {}};
            // The filter above let only escape, space and p through, so what remains here is
            // space.
            ev.key = escape ? Key::escape : k == SDLK_p ? Key::p : Key::space;
            Input::Push(ev);
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
                engine.SetPaused(true);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                engine.SetPaused(false);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                engine.SetFocused(false);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                engine.SetFocused(true);
                break;
            // SDL sends this for sizes set by the program as well as by the user, so Screen also
            // follows a resize that takes effect later than the call that asked for it.
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                UpdateScreen();
                break;
            case SDL_WINDOWEVENT_CLOSE:
                engine.Quit();
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
        // After a quit request the remaining events stay in the queue and are not passed to the
        // game.
        if (engine.quitRequested()) break;
    }
}

bool SdlPresenter::DrawFrame(Scene& scene, float physicsAlpha, const std::string& screenshotPath) {
    if (!_renderer) return false;
    _renderer->DrawScene(scene, physicsAlpha);
    bool ok = true;
    // The pixels have to be read before SDL_RenderPresent, after which the back buffer's content
    // is no longer defined.
    if (!screenshotPath.empty()) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(_sdlRenderer, &w, &h);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        // The pixels are read from the viewport: the whole window, not the screen's
        // column a wide window draws the game in (the next frame sets its own).
        SDL_RenderSetViewport(_sdlRenderer, nullptr);
        // The null check comes first because the read needs the surface's pixels and pitch.
        // Surface and read use the same format, so the rows land as the surface expects them.
        if (!s ||
            SDL_RenderReadPixels(_sdlRenderer, nullptr, SDL_PIXELFORMAT_RGB888, s->pixels, s->pitch) != 0) {
            LogError("Screenshot '" + screenshotPath + "' could not be written: " + SDL_GetError());
            ok = false;
        } else {
            ok = SaveSurfacePng(s, screenshotPath);
        }
        if (s) SDL_FreeSurface(s);
    }
    // The frame is shown even when its screenshot failed; the result then reports that failure.
    SDL_RenderPresent(_sdlRenderer);
    return ok;
}

const RenderStats& SdlPresenter::lastFrameStats() const {
    // Static, so the returned reference stays valid when there is no renderer to ask.
    static const RenderStats none;
    return _renderer ? _renderer->lastFrameStats() : none;
}

std::unique_ptr<Presenter> CreateWindowPresenter(Engine& engine, int width, int height, std::string& error) {
    const EngineConfig& cfg = engine.config();
    Screen::SetMaxAspect(cfg.screenMaxAspect);
    Screen::SetDisplay(cfg.screenWidth, cfg.screenHeight, cfg.dpi, cfg.safeArea);
    auto p = std::make_unique<SdlPresenter>(width, height, error);
    // Dropping the presenter here runs its destructor, which takes down whatever was opened; the
    // reason is already in `error`.
    if (!p->isOpen()) return nullptr;
    return p;
}

} // namespace engine
