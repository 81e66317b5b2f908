#pragma once
// A headless engine for tests: a scene built in a few lines, advanced frame by frame.
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/input/Input.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

struct HeadlessEngine {
    engine::Engine engine;
    explicit HeadlessEngine(engine::EngineConfig cfg = {}) : engine(cfg) {}
    engine::Scene& scene() { return engine.scene(); }
    void Frames(int n) { engine.StepFrames(n); }
    void Seconds(double s) { engine.StepFrames(static_cast<int>(s * 60.0 + 0.5)); }
    // A press at `at` (screen pixels) through the input path, and its release a frame later.
    void Tap(engine::Vector2 at) {
        engine::Input::Push({engine::InputEvent::Type::pointerDown, at});
        Frames(1);
        engine::Input::Push({engine::InputEvent::Type::pointerUp, at});
        Frames(1);
    }
};

// Collects log lines for the lifetime of the object.
class LogCapture {
  public:
    LogCapture() {
        _id = engine::AddLogSink([this](engine::LogLevel lvl, const std::string& text) {
            std::lock_guard lock(_m);
            _lines.push_back({lvl, text});
        });
    }
    ~LogCapture() { engine::RemoveLogSink(_id); }
    int Count(const std::string& needle) const {
        std::lock_guard lock(_m);
        int n = 0;
        for (auto& l : _lines)
            if (l.second.find(needle) != std::string::npos) ++n;
        return n;
    }
    bool Has(const std::string& needle) const { return Count(needle) > 0; }
    std::vector<std::pair<engine::LogLevel, std::string>> Lines() const {
        std::lock_guard lock(_m);
        return _lines;
    }

  private:
    int _id;
    mutable std::mutex _m;
    std::vector<std::pair<engine::LogLevel, std::string>> _lines;
};

} // namespace testing_support
