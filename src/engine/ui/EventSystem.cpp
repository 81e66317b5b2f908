#include "engine/ui/EventSystem.h"

#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cstdint>

namespace engine::ui {

namespace {

struct Hit {
    Graphic* graphic = nullptr;
    Button* button = nullptr;
};

// Pointer state carried between frames. `generation` ties it to one engine run: a new
// engine (new clocks) starts from a clean state.
struct PointerState {
    uint64_t generation = UINT64_MAX;
    uint64_t frame = UINT64_MAX;
    bool overUI = false;
    Ref<Button> hovered;
    Ref<Button> pressed;
    // True for a press anywhere, also one that hit no button, so that IsDragging works on empty
    // screen too.
    bool pressActive = false;
    bool dragging = false;
    Vector2 pressPosition;
    // The hit test ran this frame (it runs only with pointer input, or when asked).
    bool hitKnown = false;
    bool hasPosition = false;
    Vector2 lastPosition;
};

PointerState g_state;

std::vector<EventSystem*>& LiveSystems() {
    static std::vector<EventSystem*> live;
    return live;
}

// The button a hit on `object` goes to: the first enabled one on it or above it.
Button* HandlerFor(SceneObject* object) {
    // The climb lets a label or icon inside a button press that button. A disabled button is
    // passed over in favour of one higher up.
    for (SceneObject* o = object; o; o = o->parent())
        for (auto* b : o->GetComponents<Button>())
            if (b->isActiveAndEnabled()) return b;
    return nullptr;
}

Hit HitTest(Vector2 screenPoint) {
    auto nodes = WalkCanvases();
    // Runs against the drawing order, for nodes and for the components on each, so the first match
    // is the topmost. The search ends there even when no button handles it: a plain raycast target
    // covers the buttons behind it.
    for (auto n = nodes.rbegin(); n != nodes.rend(); ++n) {
        if (!n->group.blocksRaycasts) continue;
        auto& comps = n->object->components();
        for (auto c = comps.rbegin(); c != comps.rend(); ++c) {
            auto* g = (*c)->As<Graphic>();
            if (!g || !g->raycastTarget || !g->enabled() || g->isDestroyed()) continue;
            if (n->space.Contains(n->space.rect, screenPoint)) return {g, HandlerFor(n->object)};
        }
    }
    return {};
}

// Visible and interactable as the automation sees it: what a real press could reach.
bool IsOfferedButton(const Button& b, const CanvasNode& node) {
    // Reads the node's group state, already combined by the walk, instead of climbing the parents
    // again for each button.
    if (!b.enabled() || b.isDestroyed() || !b.interactable || !node.group.interactable) return false;
    if (node.group.alpha <= 0) return false;
    Vector2 center, size;
    float rotation;
    node.space.ToScreen(node.space.rect, center, size, rotation);
    return size.x > 0 && size.y > 0;
}

} // namespace

EventSystem* EventSystem::current() {
    for (EventSystem* e : LiveSystems())
        if (e->isActiveAndEnabled()) return e;
    return nullptr;
}

int EventSystem::CurrentDragThreshold() {
    EventSystem* e = current();
    return e ? e->dragThreshold : DEFAULT_DRAG_THRESHOLD;
}

void EventSystem::ProcessPointer() {
    PointerState& s = g_state;
    // Drops hover and press left from an earlier engine run before the repeat check below, since
    // the new frame count may equal the old one.
    if (s.generation != Time::generation()) s = PointerState{};
    if (s.generation == Time::generation() && s.frame == Time::frameCount()) return;
    s.generation = Time::generation();
    s.frame = Time::frameCount();

    Vector2 pos = Input::pointerPosition();
    // Without pointer input (no press, hold, release or move) the frame needs no hit
    // test: IsPointerOverUI() runs one if asked, and hover stays as it was.
    const bool input = Input::GetPointerDown() || Input::GetPointerUp() || Input::GetPointerHeld() ||
                       !s.hasPosition || pos != s.lastPosition;
    s.hasPosition = true;
    s.lastPosition = pos;
    // Marks the result of the previous frame as stale. This has to come before the early return,
    // or IsPointerOverUI() would go on answering from it.
    s.hitKnown = false;
    if (!input) return;
    Hit hit = HitTest(pos);
    s.hitKnown = true;
    s.overUI = hit.graphic != nullptr;
    s.hovered = Ref<Button>(hit.button);

    if (Input::GetPointerDown()) {
        s.pressActive = true;
        s.dragging = false;
        s.pressPosition = pos;
        s.pressed.Reset();
        // A button that is not interactable at press time is never stored, so it gets neither
        // onRelease nor onClick from this press.
        if (hit.button && hit.button->IsInteractable()) {
            s.pressed = Ref<Button>(hit.button);
            hit.button->onPress.Invoke();
        }
    }
    // The comparison is strict: with a threshold of 10, a move of exactly 10 pixels is no drag.
    // Once set, dragging lasts until release, even if the pointer returns to its start.
    if (s.pressActive && !s.dragging &&
        Vector2::Distance(pos, s.pressPosition) > static_cast<float>(CurrentDragThreshold()))
        s.dragging = true;
    if (Input::GetPointerUp()) {
        // The state is cleared before the callbacks run, so inside them PressedButton() is null
        // and IsDragging() is false. The local copy keeps the target for both calls.
        Ref<Button> pressed = s.pressed;
        s.pressed.Reset();
        s.pressActive = false;
        s.dragging = false;
        if (pressed && pressed->isActiveAndEnabled()) pressed->onRelease.Invoke();
        // Tested anew because onRelease may have changed the button. A click needs the release to
        // hit the pressed button; having dragged in between does not cancel it.
        if (pressed && s.hovered == pressed && pressed->IsInteractable()) pressed->onClick.Invoke();
    }
}

bool EventSystem::IsPointerOverUI() {
    PointerState& s = g_state;
    const bool thisFrame = s.generation == Time::generation() && s.frame == Time::frameCount();
    if (thisFrame && s.hitKnown) return s.overUI;
    const bool over = HitTest(Input::pointerPosition()).graphic != nullptr;
    // The result is kept only if this frame was processed; otherwise the record still belongs to
    // an earlier frame and stays untouched.
    if (thisFrame) {
        s.overUI = over;
        s.hitKnown = true;
    }
    return over;
}

bool EventSystem::IsDragging() {
    return g_state.generation == Time::generation() && g_state.pressActive && g_state.dragging;
}

Button* EventSystem::PressedButton() {
    return g_state.pressed.Get();
}

Button* EventSystem::HoveredButton() {
    return g_state.hovered.Get();
}

Graphic* EventSystem::RaycastAt(Vector2 screenPoint) {
    return HitTest(screenPoint).graphic;
}

Button* EventSystem::ButtonAt(Vector2 screenPoint) {
    return HitTest(screenPoint).button;
}

std::vector<EventSystem::OfferedButton> EventSystem::OfferedButtons() {
    std::vector<OfferedButton> offered;
    for (const CanvasNode& n : WalkCanvases())
        for (auto* b : n.object->GetComponents<Button>())
            if (IsOfferedButton(*b, n)) {
                offered.push_back({n.object, b});
                break;
            }
    return offered;
}

Button* EventSystem::FindOffered(const std::vector<OfferedButton>& offered, std::string_view name) {
    // The list runs back to front, so searching from its end finds the topmost of several objects
    // sharing a name.
    for (auto o = offered.rbegin(); o != offered.rend(); ++o)
        if (o->object->name() == name) return o->button;
    return nullptr;
}

Button* EventSystem::FindActiveButton(std::string_view name) {
    // An offered button is an enabled one on an active object, so it is live: where no
    // live button of that name could be offered, the walk of the canvases is skipped
    // (the bot asks every frame for buttons that are seldom there).
    const auto& live = Button::LiveButtons();
    const bool candidate = std::any_of(live.begin(), live.end(), [name](const Button* b) {
        return b->interactable && !b->isDestroyed() && b->gameObject()->name() == name;
    });
    return candidate ? FindOffered(OfferedButtons(), name) : nullptr;
}

std::vector<std::string> EventSystem::VisibleButtonNames() {
    std::vector<std::string> names;
    for (const OfferedButton& o : OfferedButtons())
        if (std::find(names.begin(), names.end(), o.object->name()) == names.end())
            names.push_back(o.object->name());
    return names;
}

void EventSystem::OnEnable() {
    auto& live = LiveSystems();
    // Keeps each system in the list once; the order of enabling decides which one current() finds
    // first.
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
}

void EventSystem::OnDisable() {
    std::erase(LiveSystems(), this);
}

} // namespace engine::ui
