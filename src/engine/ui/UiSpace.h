#pragma once
// The laid-out rectangle of one UI object and the map that puts it on its root canvas
// (scale and rotation of the object and its parents applied), plus the canvas's
// pixels per canvas unit. Computed fresh on every call: UI fields are public and may
// change at any time.
#include "engine/Math.h"
#include "engine/ui/Affine2.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {

class Canvas;

struct UiSpace {
    Affine2 toCanvas;   // layout frame → root canvas units
    Rect rect;          // laid-out rectangle in the layout frame (lower left, size)
    float scale = 1;    // screen pixels per canvas unit
    Vector2 pivotPoint; // the pivot in the layout frame

    // Root canvas units (y up) → screen pixels (top left, y down), and back.
    Vector2 CanvasToScreen(Vector2 p) const;
    Vector2 ScreenToCanvas(Vector2 px) const;
    // A rectangle of the layout frame as drawn: centre (pixels), size (pixels) and
    // rotation (degrees counter-clockwise).
    void ToScreen(Rect local, Vector2& center, Vector2& size, float& rotation) const;
    // Bounding box of a layout-frame rectangle on the root canvas.
    Rect CanvasBounds(Rect local) const;
    // Whether a screen point falls inside `local` (exact for rotated elements).
    bool Contains(Rect local, Vector2 screenPoint) const;
};

// The whole screen as a canvas of the given scale.
UiSpace RootSpace(float scale);
// Space of `child` inside its parent's space: its RectTransform laid out in
// parent.rect, its Transform's scale and rotation about the pivot; no RectTransform
// means it fills the parent.
UiSpace ChildSpace(const UiSpace& parent, const SceneObject& child);
// Space of any object, walking up to its root canvas (or the screen at scale 1 when it
// is on none).
UiSpace SpaceOf(const SceneObject& object);
// The root canvas an object is drawn on (the outermost canvas above it), or nullptr.
Canvas* RootCanvasOf(const SceneObject& object);

} // namespace engine::ui
