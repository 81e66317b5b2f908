#pragma once
// The window: a resizable portrait SDL window titled "Zentrix" with an accelerated
// renderer (vsync when offered; the software renderer otherwise). Turns mouse and key
// events into Input events and window events into engine lifecycle calls; keeps Screen
// at the drawable size. Also opens the audio device for the program's lifetime.
// Main thread only.
#include "engine/render/Renderer.h"
#include "engine/runtime/Presenter.h"
#include "engine/sdl/WindowPlacement.h"

#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

// Where a window is on the desktop, in window coordinates.
struct WindowPlace {
    int x = 0, y = 0;
    int width = 0, height = 0;
};

// Before a window's renderer is made: a software renderer's frames go to the window's
// own surface (shared memory with the X server) instead of through an OpenGL texture,
// which on a machine without a GPU is one more software rasteriser (17 ms a frame at
// 1080x1920). SDL_FRAMEBUFFER_ACCELERATION in the environment still decides.
void PreferNativeWindowSurface();

class SdlPresenter : public Presenter {
  public:
    static constexpr int DEFAULT_WIDTH = 450;
    static constexpr int DEFAULT_HEIGHT = 800;
    static constexpr const char* TITLE = "Zentrix";

    // Opens the window (size in window coordinates); when that fails isOpen() is false
    // and `error` says why. Sets Screen from the drawable size.
    SdlPresenter(int width, int height, std::string& error);
    ~SdlPresenter() override;
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    bool isOpen() const { return _renderer != nullptr; }

    // Mouse button 1 → pointer events (drawable pixels, origin top left); Escape (and
    // the back key) and Space → key events; minimise/restore → SetPaused; focus →
    // SetFocused; close → Quit.
    void PollEvents(Engine& engine) override;
    // Draws, writes the screenshot when asked (before presenting), presents.
    bool DrawFrame(Scene& scene, float physicsAlpha, const std::string& screenshotPath) override;
    bool isWindowed() const override { return true; }
    // Resizes the window to `width` x `height` drawable pixels with that safe area.
    void Resize(int width, int height, Rect safeArea) override;
    // Full screen on the window's display (F11, Alt+Enter), or back to the window.
    void SetFullscreen(bool on);
    bool isFullscreen() const;
    // The window's place (the last windowed one while full screen).
    WindowPlace place() const;
    // Moves the window to `place` when that lies on a display, else leaves it centred;
    // false when it was left. The client area ends at `place` also where the window
    // manager adds its frame to the request (corrected over the next frames).
    bool MoveTo(const WindowPlace& place);

    const RenderStats& lastFrameStats() const;
    SDL_Window* window() const { return _window; }
    // Name of the SDL renderer in use ("opengl", "software", ...).
    std::string rendererName() const;

  private:
    void UpdateScreen();
    Vector2 ToDrawable(int x, int y) const;

    SDL_Window* _window = nullptr;
    SDL_Renderer* _sdlRenderer = nullptr;
    std::unique_ptr<Renderer> _renderer;
    bool _videoInit = false;
    bool _ownsAudio = false;
    Rect _safeFraction{0, 0, 1, 1}; // safe area as fractions of the screen, kept across resizes
    WindowPlace _windowed;          // the place before going full screen
    WindowPlacement _placement;     // brings the window to where it was asked to go
};

// Opens the window presenter, or returns nullptr with `error` set (no display, ...).
// `engine` supplies the configured dpi and safe area.
std::unique_ptr<Presenter> CreateWindowPresenter(Engine& engine, int width, int height, std::string& error);

} // namespace engine
