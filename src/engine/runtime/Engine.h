#pragma once
// The engine: owns the scene, the task scheduler, the physics world and the
// presenter, and runs frames in this order (docs/architecture.md, "The frame contract"):
//   1 input  2 physics steps  3 start/frame/tasks/late  4 destruction + scene loads
//   5 draw  6 end-of-frame tasks  7 clocks advance.
// One engine at a time per process (Current()). Main thread only.
#include "engine/Math.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/runtime/Presenter.h"
#include "engine/scene/Scene.h"
#include "engine/tasks/TaskScheduler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

// Another application's screen over this one, as a full-screen ad is on a phone.
// While one covers the application, the scene has had the focus-lost and pause
// calls and does not advance; each frame runs only the UI pointer (the activity's
// own buttons sit on the topmost canvas), the stand-ins' due work, the activity's
// Step and drawing, and real time advances (game time does not).
class ForegroundActivity {
  public:
    virtual ~ForegroundActivity() = default;
    // One frame of the activity, `realStep` seconds of real time. It may end itself.
    virtual void Step(float realStep) = 0;
};

struct EngineConfig {
    bool headless = true;
    int screenWidth = 1080;
    int screenHeight = 1920;
    float dpi = 420;
    Rect safeArea{}; // zero size: the whole screen
    // Widest shape (width / height) of the screen the game is drawn on: a wider display
    // shows a column of this shape in its middle (Screen::column). 0: the whole display.
    float screenMaxAspect = 0;
    float fixedStep = 1.0f / 60; // physics step, seconds
    float headlessStep = 1.0f / 60;
    uint64_t seed = 1;
};

class Engine {
  public:
    // The most frames one request may run (--frames, a script's `frames`/`seconds`):
    // 46 hours of game time headless; more is a mistake, not a run.
    static constexpr long MAX_FRAMES = 10'000'000;

    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    Scene& scene() { return *_scene; }
    TaskScheduler& tasks() { return *_tasks; }
    PhysicsWorld& physics() { return *_physics; }
    const EngineConfig& config() const { return _config; }

    // Takes the presentation backend (window or off-screen). Without one nothing is drawn.
    void SetPresenter(std::unique_ptr<Presenter> presenter);
    Presenter* presenter() const { return _presenter.get(); }

    // Runs one frame. Headless frames are headlessStep long; windowed ones measure real
    // time (capped at 1/3 s). While paused or unfocused the scene is not updated.
    // A quit signal (QuitSignals.h) ends the frame early and quits.
    void Step();
    void StepFrames(long frames);
    // Windowed loop until Quit(); paces frames to Time::targetFrameRate.
    void Run();

    // Application lifecycle (the window's events and the script's commands).
    void SetPaused(bool paused);
    void SetFocused(bool focused);
    bool isPaused() const { return _paused; }
    bool isFocused() const { return _focused; }
    // Puts an activity over the application (focus lost, then pause) or, with
    // nullptr, ends it (resume, then focus). The caller keeps the activity alive
    // while it covers the application.
    void SetForegroundActivity(ForegroundActivity* activity);
    ForegroundActivity* foregroundActivity() const { return _activity; }
    // Raises OnAppQuit once, then the loop ends.
    void Quit();
    bool quitRequested() const { return _quit; }

    // The screen (window) becomes `width` x `height` pixels with `safeArea` (pixels
    // from the bottom left; zero size: the whole screen), as a window resized by the
    // user. Layouts follow from the next frame.
    void Resize(int width, int height, Rect safeArea = {});

    // The next drawn frame is also written to this PNG file.
    void RequestScreenshot(const std::string& path) { _screenshotPath = path; }
    bool lastScreenshotOk() const { return _lastScreenshotOk; }

    // Fraction of a physics step the clock is past the last step (for drawing).
    float physicsAlpha() const { return _accumulator / _config.fixedStep; }
    uint64_t seed() const { return _config.seed; }

    // Called after each frame's clocks advanced (tools, the script runner).
    std::function<void()> onFrameEnd;
    // Called when the engine flushes persistent state (pause, quit).
    std::function<void()> onFlush;

  private:
    void RunFrame(float step);
    void RunCoveredFrame(float step);
    // Draws the frame when a screenshot is asked for, or (`windowFrame`) every frame
    // of a window.
    void Draw(bool windowFrame);
    void BroadcastPause(bool paused);
    void BroadcastFocus(bool focused);

    EngineConfig _config;
    std::unique_ptr<TaskScheduler> _tasks;
    std::unique_ptr<PhysicsWorld> _physics;
    std::unique_ptr<Scene> _scene;
    std::unique_ptr<Presenter> _presenter;
    float _accumulator = 0;
    bool _paused = false;
    bool _focused = true;
    ForegroundActivity* _activity = nullptr;
    bool _quit = false;
    std::string _screenshotPath;
    bool _lastScreenshotOk = true;
    uint64_t _lastTicks = 0;
    // Headless frames keep in step with the wall clock while outside work is in
    // flight (OutsideWork.h), measured from when it began.
    void PaceWithOutsideWork();
    bool _pacing = false;
    uint64_t _paceWallStart = 0;
    double _paceRealStart = 0;
};

} // namespace engine
