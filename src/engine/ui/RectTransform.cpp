/*
 * Computes where an element lies from its anchors, pivot and offsets, and converts the result to
 * canvas and screen coordinates. LayoutRect holds the arithmetic, while the queries ask SpaceOf
 * for the object's current space on each call, so nothing is cached here and edits to the fields
 * need no refresh. The setters work backwards from those queries to the stored fields.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/UiSpace.h"

namespace engine::ui {

Rect RectTransform::LayoutRect(Rect parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                               Vector2 anchoredPosition, Vector2 sizeDelta) {
    Vector2 origin{parent.x, parent.y};
    Vector2 lo = origin + Vector2{anchorMin.x * parent.width, anchorMin.y * parent.height};
    Vector2 hi = origin + Vector2{anchorMax.x * parent.width, anchorMax.y * parent.height};
    Vector2 span = hi - lo;
    Vector2 size = span + sizeDelta;
    // In a 200 by 100 parent at the origin, anchors 0 to 1, a centre pivot and sizeDelta (-20,
    // -10) put the pivot at (100, 50) and give the rectangle (10, 5, 180, 90).
    Vector2 pivotPos = lo + Vector2{span.x * pivot.x, span.y * pivot.y} + anchoredPosition;
    return {pivotPos.x - size.x * pivot.x, pivotPos.y - size.y * pivot.y, size.x, size.y};
}

Rect RectTransform::rect() const {
    if (!gameObject()) return {-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, sizeDelta.x, sizeDelta.y};
    UiSpace s = SpaceOf(*gameObject());
    Vector2 p = s.pivotPoint;
    return {s.rect.x - p.x, s.rect.y - p.y, s.rect.width, s.rect.height};
}

Vector2 RectTransform::size() const {
    Rect r = rect();
    return {r.width, r.height};
}

Rect RectTransform::canvasRect() const {
    if (!gameObject()) return {};
    UiSpace s = SpaceOf(*gameObject());
    return s.CanvasBounds(s.rect);
}

Rect RectTransform::screenRect() const {
    if (!gameObject()) return {};
    UiSpace s = SpaceOf(*gameObject());
    Rect c = s.CanvasBounds(s.rect);
    // Canvas y points up and screen y down, so the upper edge, y plus height, becomes the screen
    // rectangle's y.
    Vector2 topLeft = s.CanvasToScreen({c.x, c.y + c.height});
    return {topLeft.x, topLeft.y, c.width * s.scale, c.height * s.scale};
}

Vector2 RectTransform::screenCenter() const {
    if (!gameObject()) return {};
    UiSpace s = SpaceOf(*gameObject());
    return s.CanvasToScreen(s.toCanvas.Apply(s.rect.Center()));
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const {
    if (!gameObject()) return false;
    UiSpace s = SpaceOf(*gameObject());
    return s.Contains(s.rect, screenPoint);
}

bool RectTransform::ScreenToLocalPoint(Vector2 screenPoint, Vector2& local) const {
    if (!gameObject()) return false;
    UiSpace s = SpaceOf(*gameObject());
    Affine2 inv;
    if (!s.toCanvas.Invert(inv)) return false;
    local = inv.Apply(s.ScreenToCanvas(screenPoint)) - s.pivotPoint;
    return true;
}

Vector2 RectTransform::localPosition() const {
    if (!gameObject()) return anchoredPosition;
    UiSpace own = SpaceOf(*gameObject());
    const SceneObject* parent = gameObject()->parent();
    // An element without a parent is measured from the pivot of the root space.
    Vector2 parentPivot = parent ? SpaceOf(*parent).pivotPoint : RootSpace(own.scale).pivotPoint;
    return own.pivotPoint - parentPivot;
}

void RectTransform::SetLocalPosition(Vector2 p) {
    // The offset moves the pivot one for one, so adding the difference works with whatever anchors
    // are set.
    anchoredPosition += p - localPosition();
}

void RectTransform::SetSize(Vector2 size) {
    // What remains is the part of the size that the anchors supply. With a span of 200, asking for
    // 150 stores -50.
    Vector2 span = this->size() - sizeDelta;
    sizeDelta = size - span;
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {};
    sizeDelta = {};
}

} // namespace engine::ui
