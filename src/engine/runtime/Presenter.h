#pragma once
// What the engine loop needs from a presentation backend: the SDL window, or the
// headless off-screen surface. Both share everything else of the engine.
#include "engine/Math.h"

#include <string>

namespace engine {

class Scene;
class Engine;

class Presenter {
  public:
    virtual ~Presenter() = default;
    // Frame phase 1, before input is sampled: turns window and device events into
    // Input events and engine lifecycle calls (pause, focus, quit).
    virtual void PollEvents(Engine& engine) = 0;
    // Frame phase 5: draws the scene. Headless presenters draw only when asked for a
    // screenshot; `screenshotPath` is non-empty when the frame must be written as PNG.
    // Bodies are drawn `physicsAlpha` of a physics step past their last pose. Returns
    // false (and logs) when the screenshot could not be written.
    virtual bool DrawFrame(Scene& scene, float physicsAlpha, const std::string& screenshotPath) = 0;
    // True for a real window (the loop then paces frames to real time).
    virtual bool isWindowed() const = 0;
    // The screen becomes `width` x `height` pixels with `safeArea` (pixels from the
    // bottom left; zero size: the whole screen). A window resizes itself; the default
    // (off-screen) only sets Screen.
    virtual void Resize(int width, int height, Rect safeArea);
};

} // namespace engine
