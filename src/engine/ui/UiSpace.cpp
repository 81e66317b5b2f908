/*
 * Works out where a UI object lies by starting from the root canvas's rectangle and folding in one
 * parent after another. SpaceOf collects the chain of objects, RootSpace supplies the starting
 * rectangle and ChildSpace adds each object's layout, scale and rotation. The resulting UiSpace
 * then converts rectangles to pixels for drawing and tests screen points against them. Sizes read
 * from Screen make the results valid for the current screen size only.
 */
#include "engine/ui/UiSpace.h"

#include "engine/Screen.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <vector>

namespace engine::ui {

Vector2 UiSpace::CanvasToScreen(Vector2 p) const {
    // Flips y: at scale 2 on a screen 1920 high, canvas (100, 200) becomes pixel (200, 1520).
    return {p.x * scale, static_cast<float>(Screen::height()) - p.y * scale};
}

Vector2 UiSpace::ScreenToCanvas(Vector2 px) const {
    return {px.x / scale, (static_cast<float>(Screen::height()) - px.y) / scale};
}

void UiSpace::ToScreen(Rect local, Vector2& center, Vector2& size, float& rotation) const {
    center = CanvasToScreen(toCanvas.Apply(local.Center()));
    // A rectangle may have negative width or height; the size handed out drops that sign.
    size = {std::fabs(local.width) * toCanvas.scaleX() * scale,
            std::fabs(local.height) * toCanvas.scaleY() * scale};
    rotation = toCanvas.rotationDegrees();
}

Rect UiSpace::CanvasBounds(Rect local) const {
    // All four corners are mapped, because under rotation any of them can be the outermost.
    Vector2 corners[4] = {toCanvas.Apply({local.x, local.y}),
                          toCanvas.Apply({local.x + local.width, local.y}),
                          toCanvas.Apply({local.x, local.y + local.height}),
                          toCanvas.Apply({local.x + local.width, local.y + local.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (auto& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

bool UiSpace::Contains(Rect local, Vector2 screenPoint) const {
    Affine2 inv;
    // A map without an inverse, such as one with a zero scale, has no area to hit.
    if (!toCanvas.Invert(inv)) return false;
    Vector2 p = inv.Apply(ScreenToCanvas(screenPoint));
    // Sorting the edges keeps the test working for negative sizes; points exactly on an edge count
    // as inside.
    float x0 = std::min(local.x, local.x + local.width), x1 = std::max(local.x, local.x + local.width);
    float y0 = std::min(local.y, local.y + local.height), y1 = std::max(local.y, local.y + local.height);
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

UiSpace RootSpace(float scale) {
    if (!(scale > 0)) scale = 1;
    UiSpace s;
    s.scale = scale;
    s.rect = {0, 0, static_cast<float>(Screen::width()) / scale,
              static_cast<float>(Screen::height()) / scale};
    s.pivotPoint = s.rect.Center();
    return s;
}

UiSpace ChildSpace(const UiSpace& parent, const SceneObject& child) {
    auto* rt = child.GetComponent<RectTransform>();
    if (!rt) {
        // The parent's map is copied as it is, so the scale and rotation of this object's own
        // Transform have no effect.
        UiSpace s = parent;
        s.pivotPoint = parent.rect.Center();
        return s;
    }
    UiSpace s;
    s.scale = parent.scale;
    s.rect = RectTransform::LayoutRect(parent.rect, rt->anchorMin, rt->anchorMax, rt->pivot,
                                       rt->anchoredPosition, rt->sizeDelta);
    s.pivotPoint = {s.rect.x + rt->pivot.x * s.rect.width, s.rect.y + rt->pivot.y * s.rect.height};
    Vector3 ls = child.transform.localScale();
    float rot = child.transform.localRotation();
    // Applied right to left: move the pivot to the origin, scale, rotate, move back. Without the
    // two translations the object would turn about the origin of the layout frame.
    Affine2 local = Affine2::Translate(s.pivotPoint) * Affine2::Rotate(rot) * Affine2::Scale(ls.x, ls.y) *
                    Affine2::Translate(-s.pivotPoint);
    s.toCanvas = parent.toCanvas * local;
    return s;
}

Canvas* RootCanvasOf(const SceneObject& object) {
    Canvas* root = nullptr;
    // Does not stop at the first canvas: later finds overwrite earlier ones, which leaves the
    // outermost.
    for (const SceneObject* o = &object; o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>()) root = c;
    return root;
}

UiSpace SpaceOf(const SceneObject& object) {
    // Chain from the object up to (not including) the root canvas's object.
    std::vector<const SceneObject*> chain;
    Canvas* root = RootCanvasOf(object);
    for (const SceneObject* o = &object; o; o = o->parent()) {
        // RootSpace already stands for the canvas object, so laying it out again would count it
        // twice. For that object itself the chain stays empty.
        if (root && o == root->gameObject()) break;
        chain.push_back(o);
    }
    // Off any canvas the chain reaches the scene root and lays out against the screen.
    UiSpace s = RootSpace(root ? root->scaleFactor() : 1.0f);
    // The chain was gathered from the inside out, and a child needs its parent's finished space,
    // hence the reverse walk.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        s = ChildSpace(s, **it);
    return s;
}

} // namespace engine::ui
