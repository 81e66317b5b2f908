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

// How much further than canvas × 0.5 + size × 0.5 (the distance that puts an element
// whose parent is centred on the canvas just past an edge) the element at `side` must
// go to be wholly off a canvas of `canvasSize`, its parent's pivot lying elsewhere on
// the root canvas (a screen's content lifted by a safe area or a banner); 0 when the
// parent is centred or lies towards that edge.
inline float ExtraOffScreen(const engine::SceneObject* element, engine::Vector2 canvasSize, int side) {
    const engine::SceneObject* parent = element ? element->parent() : nullptr;
    if (!parent || !engine::ui::RootCanvasOf(*parent)) return 0;
    const engine::ui::UiSpace space = engine::ui::SpaceOf(*parent);
    const engine::Vector2 pivot = space.toCanvas.Apply(space.pivotPoint);
    const engine::Vector2 shift = pivot - canvasSize * 0.5f; // from the canvas centre
    float extra = 0;
    switch (side) {
    case 0:
        extra = -shift.y;
        break; // top: a parent below the centre
    case 1:
        extra = shift.y;
        break; // bottom: a parent above it
    case 2:
        extra = shift.x;
        break; // left: a parent right of it
    default:
        extra = -shift.x;
        break; // right: a parent left of it
    }
    return extra > 0 ? extra : 0;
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
