/*
 * Draws a scene into an in-memory surface with SDL's software renderer and writes that surface as
 * PNG. DrawFrame is the per-frame entry: with a screenshot path it runs Render and then SavePng,
 * without one it draws nothing. The surface, the SDL renderer and the engine Renderer are made and
 * dropped together, so a change of display size replaces all three.
 */
#include "engine/sdl/OffscreenPresenter.h"

#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/sdl/SavePng.h"

#include <SDL2/SDL.h>

namespace engine {

OffscreenPresenter::~OffscreenPresenter() {
    ReleaseTarget();
}

void OffscreenPresenter::ReleaseTarget() {
    // Users go before what they use: the engine Renderer draws through the SDL renderer, which
    // draws into the surface.
    _renderer.reset();
    if (_sdlRenderer) SDL_DestroyRenderer(_sdlRenderer);
    if (_surface) SDL_FreeSurface(_surface);
    _sdlRenderer = nullptr;
    _surface = nullptr;
}

bool OffscreenPresenter::EnsureTarget(int width, int height) {
    if (_surface && _surface->w == width && _surface->h == height) return true;
    ReleaseTarget();
    _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    // ReleaseTarget has just nulled _sdlRenderer, so the check below catches a failed surface as
    // well as a failed renderer.
    if (_surface) _sdlRenderer = SDL_CreateSoftwareRenderer(_surface);
    if (!_sdlRenderer) {
        LogError("Drawing: the off-screen surface could not be made (" + std::to_string(width) + "x" +
                 std::to_string(height) + "): " + SDL_GetError());
        ReleaseTarget();
        return false;
    }
    _renderer = std::make_unique<Renderer>(_sdlRenderer);
    return true;
}

bool OffscreenPresenter::Render(Scene& scene, float physicsAlpha) {
    if (!EnsureTarget(Screen::displayWidth(), Screen::displayHeight())) return false;
    _renderer->DrawScene(scene, physicsAlpha);
    SDL_RenderPresent(_sdlRenderer);
    return true;
}

bool OffscreenPresenter::SavePng(const std::string& path) {
    if (!_surface) {
        LogError("Screenshot '" + path + "' could not be written: nothing has been drawn");
        return false;
    }
    return SaveSurfacePng(_surface, path);
}

bool OffscreenPresenter::DrawFrame(Scene& scene, float physicsAlpha, const std::string& screenshotPath) {
    // A frame without a screenshot counts as success and leaves the surface and the counters of
    // the last drawn one.
    if (screenshotPath.empty()) return true;
    if (!Render(scene, physicsAlpha)) {
        LogError("Screenshot '" + screenshotPath + "' could not be written: the frame could not be drawn");
        return false;
    }
    return SavePng(screenshotPath);
}

const RenderStats& OffscreenPresenter::lastFrameStats() const {
    static const RenderStats none;
    return _renderer ? _renderer->lastFrameStats() : none;
}

std::unique_ptr<Presenter> CreateOffscreenPresenter() {
    return std::make_unique<OffscreenPresenter>();
}

} // namespace engine
