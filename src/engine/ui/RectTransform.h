#pragma once
// Where a UI element sits inside its parent's rectangle: anchors (fractions of the
// parent), a pivot (fraction of its own size), the pivot's offset from the anchors and
// the size beyond the anchors' span. Canvas units, origin bottom left, y up.
// The object's Transform contributes its local scale and rotation about the pivot
// (children follow); its local position is not used, use anchoredPosition or
// SetLocalPosition. An object without a RectTransform fills its parent's rectangle.
#include "engine/Math.h"
#include "engine/scene/Component.h"

namespace engine::ui {

class RectTransform : public ComponentT<RectTransform> {
  public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{};
    Vector2 sizeDelta{100, 100};

    // The laid-out rectangle relative to the pivot ({-pivot * size, size}), as laid out
    // before scale and rotation. A root canvas's object reports the canvas rectangle.
    Rect rect() const;
    Vector2 size() const;
    // Bounding box on the root canvas (canvas units, y up), after the scale and
    // rotation of this element and its parents.
    Rect canvasRect() const;
    // The same box in screen pixels (origin top left, y down).
    Rect screenRect() const;
    // Centre of the rectangle in screen pixels.
    Vector2 screenCenter() const;
    // True when the screen point (pixels, top left) falls inside the rotated, scaled rectangle.
    bool ContainsScreenPoint(Vector2 screenPoint) const;
    // Screen point to this element's local coordinates (relative to the pivot, before
    // scale and rotation); false when the element is collapsed (scale 0).
    bool ScreenToLocalPoint(Vector2 screenPoint, Vector2& local) const;

    // Pivot position relative to the parent rectangle's pivot (canvas units).
    Vector2 localPosition() const;
    // Moves the element so that localPosition() becomes `p` (changes anchoredPosition).
    void SetLocalPosition(Vector2 p);
    // Sets sizeDelta so that the rectangle gets this size with the current anchors.
    void SetSize(Vector2 size);
    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Fills the parent: anchors 0..1, no offset, no extra size.
    void Stretch();

    // Rectangle of an element inside `parent` (both in the same frame: x, y = lower left).
    static Rect LayoutRect(Rect parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                           Vector2 anchoredPosition, Vector2 sizeDelta);
};

} // namespace engine::ui
