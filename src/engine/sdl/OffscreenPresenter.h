#pragma once
// Headless presentation: nothing is shown; a frame is drawn with SDL's software
// renderer onto a surface of Screen size when a screenshot is asked for, and written
// as PNG. Needs no display and does not start SDL's video subsystem. Main thread only.
#include "engine/render/Renderer.h"
#include "engine/runtime/Presenter.h"

#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Renderer;

namespace engine {

class OffscreenPresenter : public Presenter {
  public:
    OffscreenPresenter() = default;
    ~OffscreenPresenter() override;

    void PollEvents(Engine&) override {}
    // Draws and writes the PNG only when `screenshotPath` is non-empty.
    bool DrawFrame(Scene& scene, float physicsAlpha, const std::string& screenshotPath) override;
    bool isWindowed() const override { return false; }

    // Draws the scene onto the surface without writing a file (bodies `physicsAlpha`
    // of a step past their last pose); false (logged) when the surface could not be made.
    bool Render(Scene& scene, float physicsAlpha);
    // Writes the last drawn frame as PNG; false (logged) when it cannot be written.
    bool SavePng(const std::string& path);
    // The surface of the last drawn frame (owned here), or nullptr before the first.
    SDL_Surface* surface() const { return _surface; }
    // Counters of the last drawn frame.
    const RenderStats& lastFrameStats() const;

  private:
    bool EnsureTarget(int width, int height);
    void ReleaseTarget();

    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _sdlRenderer = nullptr;
    std::unique_ptr<Renderer> _renderer;
};

// The headless presenter (the engine takes ownership through SetPresenter).
std::unique_ptr<Presenter> CreateOffscreenPresenter();

} // namespace engine
