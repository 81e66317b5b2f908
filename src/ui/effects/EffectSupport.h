#pragma once
// Small helpers shared by the UI effects: bounded steps toward a target, the size of
// the canvas an element moves on, the rounding the elastic spawn uses, a field wrapper
// that a component copy (Clone) does not carry over, and a wait for another
// component's task. Main thread only.
#include "engine/Math.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/tasks/Task.h"
#include "engine/tasks/TaskScheduler.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSpace.h"

#include <cmath>
#include <utility>

namespace Zentrix::Scripts::GUIEffects {

// Steps from `cur` toward `target` by at most `maxDelta` (vector length); lands
// exactly on the target once it is within reach.
inline engine::Vector2 MoveTowards(engine::Vector2 cur, engine::Vector2 target, float maxDelta) {
    engine::Vector2 d = target - cur;
    float dist = d.Magnitude();
    if (dist <= maxDelta || dist == 0.0f) return target;
    return cur + d * (maxDelta / dist);
}

inline engine::Vector3 MoveTowards(engine::Vector3 cur, engine::Vector3 target, float maxDelta) {
    engine::Vector3 d = target - cur;
    float dist = d.Magnitude();
    if (dist <= maxDelta || dist == 0.0f) return target;
    return cur + d * (maxDelta / dist);
}

// Size of the canvas an element leaves or enters: the configured rectangle, else the
// root canvas the element is drawn on, else zero.
inline engine::Vector2 MeasureCanvas(const engine::Ref<engine::ui::RectTransform>& canvasRect,
                                     const engine::SceneObject* element) {
    if (canvasRect) return canvasRect->size();
    if (element)
        if (auto* canvas = engine::ui::RootCanvasOf(*element)) return canvas->size();
    return {};
}

// Nearest integer, halves to the even neighbour.
inline float RoundHalfEven(float v) {
    return std::nearbyint(v);
}

// Runtime state of a component: a copy (Clone) starts from a default value instead
// of sharing the original's task handles or callbacks.
template <class T> struct NotCopied {
    T value{};
    NotCopied() = default;
    NotCopied(const NotCopied&) {}
    NotCopied& operator=(const NotCopied&) { return *this; }
    T* operator->() { return &value; }
    const T* operator->() const { return &value; }
    T& operator*() { return value; }
    const T& operator*() const { return value; }
};

// Ends once the task `handle` is no longer running (checked after each frame is
// drawn, so the caller goes on in the frame in which that task ended).
inline engine::Task WaitForTaskEnd(engine::TaskHandle handle) {
    for (;;) {
        auto* s = engine::TaskScheduler::Current();
        if (!handle || !s || !s->IsRunning(handle)) co_return;
        co_await engine::EndOfFrame();
    }
}

} // namespace Zentrix::Scripts::GUIEffects
