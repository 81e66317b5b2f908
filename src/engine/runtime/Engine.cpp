#include "engine/runtime/Engine.h"

#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/input/Input.h"
#include "engine/os/FrameLoop.h"
#include "engine/os/QuitSignals.h"
#include "engine/os/Thread.h"
#include "engine/runtime/MainThreadQueue.h"
#include "engine/runtime/OutsideWork.h"
#include "engine/runtime/StandInThread.h"
#include "engine/time/Time.h"
#include "engine/time/UtcClock.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace engine {

namespace {
Engine* g_engine = nullptr;
constexpr float MAX_STEP = 1.0f / 3.0f;
// How long a frame waits at most for stand-in work that fell due. Headless runs wait
// long, so that slow machines (sanitizers) still see every result at its frame; a
// window never freezes for more than a frame or two.
constexpr double HEADLESS_STAND_IN_WAIT = 10.0;
constexpr double WINDOWED_STAND_IN_WAIT = 0.05;

uint64_t NowMicros() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}
} // namespace

Engine* Engine::Current() {
    return g_engine;
}

Engine::Engine(EngineConfig config) : _config(config) {
    if (g_engine) LogWarning("A second engine was created; the first one is no longer current");
    g_engine = this;
    Time::Reset();
    UtcClock::PublishRealTime(0);
    Time::SetFixedDeltaTime(_config.fixedStep);
    Input::Reset();
    Screen::SetMaxAspect(_config.screenMaxAspect);
    Screen::SetDisplay(_config.screenWidth, _config.screenHeight, _config.dpi, _config.safeArea);
    _tasks = std::make_unique<TaskScheduler>();
    TaskScheduler::SetCurrent(_tasks.get());
    _physics = std::make_unique<PhysicsWorld>();
    _scene = std::make_unique<Scene>();
    Scene::SetCurrent(_scene.get());
    StandInClock::Attach(0, _config.headless ? HEADLESS_STAND_IN_WAIT : WINDOWED_STAND_IN_WAIT);
}

Engine::~Engine() {
    StandInClock::Detach();
    _scene->Clear();
    _tasks->StopAll();
    _presenter.reset();
    _scene.reset();
    _physics.reset();
    _tasks.reset();
    ClearMainThreadQueue();
    if (g_engine == this) g_engine = nullptr;
}

void Engine::SetPresenter(std::unique_ptr<Presenter> presenter) {
    _presenter = std::move(presenter);
}

void Presenter::Resize(int width, int height, Rect safeArea) {
    Screen::SetDisplay(width, height, Screen::dpi(), safeArea);
}

void Engine::Resize(int width, int height, Rect safeArea) {
    if (_presenter)
        _presenter->Resize(width, height, safeArea);
    else
        Screen::SetDisplay(width, height, Screen::dpi(), safeArea);
}

// The scene hears a pause or focus change once, whether it comes from the window,
// the script or an activity covering the application.
void Engine::BroadcastPause(bool paused) {
    _scene->BroadcastAppPause(paused);
    if (paused && onFlush) onFlush();
}

void Engine::BroadcastFocus(bool focused) {
    _scene->BroadcastAppFocus(focused);
}

void Engine::SetPaused(bool paused) {
    if (_paused == paused) return;
    _paused = paused;
    if (!_activity) BroadcastPause(paused);
}

void Engine::SetFocused(bool focused) {
    if (_focused == focused) return;
    _focused = focused;
    if (!_activity) BroadcastFocus(focused);
}

void Engine::SetForegroundActivity(ForegroundActivity* activity) {
    if (activity == _activity) return;
    ForegroundActivity* before = _activity;
    _activity = activity;
    if (before && activity) return; // one activity follows another: the app stays covered
    if (activity) {
        if (_focused) BroadcastFocus(false);
        if (!_paused) BroadcastPause(true);
    } else {
        if (!_paused) BroadcastPause(false);
        if (_focused) BroadcastFocus(true);
    }
}

void Engine::Quit() {
    if (_quit) return;
    _quit = true;
    _scene->BroadcastAppQuit();
    if (onFlush) onFlush();
}

void Engine::Step() {
    float step = _config.headlessStep;
    if (_presenter && _presenter->isWindowed()) {
        uint64_t now = NowMicros();
        step = _lastTicks ? static_cast<float>(now - _lastTicks) / 1e6f : 1.0f / 60.0f;
        _lastTicks = now;
    } else {
        PaceWithOutsideWork();
    }
    RunFrame(std::min(step, MAX_STEP));
}

void Engine::PaceWithOutsideWork() {
    if (OutsideWork::InFlight() == 0) {
        _pacing = false;
        return;
    }
    const uint64_t now = NowMicros();
    if (!_pacing) {
        _pacing = true;
        _paceWallStart = now;
        _paceRealStart = Time::_realTime;
    }
    const double ahead = (Time::_realTime - _paceRealStart) - static_cast<double>(now - _paceWallStart) / 1e6;
    if (ahead > 0) os::SleepFor(std::chrono::duration<double>(std::min(ahead, 0.1)));
}

void Engine::StepFrames(long frames) {
    for (long i = 0; i < frames && !_quit; ++i)
        Step();
}

void Engine::RunFrame(float step) {
    if (QuitSignalReceived()) Quit();
    // 1. input and lifecycle events; work handed over by other threads.
    if (_presenter) _presenter->PollEvents(*this);
    if (_quit) return;
    if (_activity && !_paused) {
        RunCoveredFrame(step);
        return;
    }
    if (_paused || !_focused || _activity) {
        // A backgrounded app does not advance; keep the window responsive.
        Input::Sample();
        Draw(false);
        return;
    }
    Input::Sample();
    // The UI sees the pointer first: clicks and pointer-over-UI are settled before
    // physics and before any component's OnFrame reads the pointer.
    ui::ProcessPointer();
    Time::_unscaledDeltaTime = step;
    Time::_deltaTime = step * Time::_timeScale;
    _tasks->BeginFrame(Time::_frameCount, Time::_time, Time::_realTime);
    // Stand-in work due by this frame's real time runs now, so what it hands to the
    // main thread is drained in this frame on every run.
    StandInClock::RunDue(Time::_realTime);
    DrainMainThreadQueue();

    // 2. physics at a fixed step, on game time.
    _accumulator += Time::_deltaTime;
    const float fixed = _config.fixedStep;
    while (_accumulator >= fixed - 1e-7f && !QuitSignalReceived()) {
        _accumulator -= fixed;
        Time::_inPhysicsStep = true;
        _scene->RunPhysicsStep();
        _physics->Step(fixed);
        Time::_inPhysicsStep = false;
        _tasks->ResumePhysicsStep();
    }
    if (_accumulator < 0) _accumulator = 0;
    if (QuitSignalReceived()) {
        // The rest of the frame waits for no one: quit now.
        _accumulator = 0;
        Quit();
        return;
    }

    // 3. start, frame, tasks, late frame.
    _scene->RunStart();
    _scene->RunFrame();
    _tasks->ResumeUpdate();
    _scene->RunLateFrame();

    // 4. deferred destruction and scene loads.
    _scene->FlushDestroyed();
    _scene->ProcessSceneLoads();

    // 5. drawing.
    Draw(true);

    // 6. end-of-frame tasks.
    _tasks->ResumeEndOfFrame();
    _scene->FlushDestroyed();

    // 7. clocks.
    Time::_realTime += step;
    UtcClock::PublishRealTime(Time::_realTime);
    Time::_time += static_cast<double>(step) * Time::_timeScale;
    ++Time::_frameCount;
    if (onFrameEnd) onFrameEnd();
}

void Engine::Draw(bool windowFrame) {
    if (!_presenter) return;
    if (_screenshotPath.empty() && !(windowFrame && _presenter->isWindowed())) return;
    _lastScreenshotOk = _presenter->DrawFrame(*_scene, physicsAlpha(), _screenshotPath);
    _screenshotPath.clear();
}

void Engine::RunCoveredFrame(float step) {
    Input::Sample();
    ui::ProcessPointer();
    Time::_unscaledDeltaTime = step;
    Time::_deltaTime = 0;
    StandInClock::RunDue(Time::_realTime);
    if (_activity) _activity->Step(step);
    _scene->FlushDestroyed();
    Draw(true);
    Time::_realTime += step;
    UtcClock::PublishRealTime(Time::_realTime);
    ++Time::_frameCount;
    if (onFrameEnd) onFrameEnd();
}

void Engine::Run() {
    _lastTicks = 0;
    os::RunFrameLoop([this]() -> std::optional<std::chrono::microseconds> {
        if (_quit) return std::nullopt;
        Step();
        int fps = Time::targetFrameRate() > 0 ? Time::targetFrameRate() : 60;
        bool idle = _paused || !_focused;
        return std::chrono::microseconds(static_cast<int64_t>(1e6 / (idle ? 20 : fps)));
    });
}

} // namespace engine
