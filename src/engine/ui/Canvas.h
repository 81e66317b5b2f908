#pragma once
// A screen-space UI layer. Every enabled canvas on an active object is drawn over the
// world, back to front by sortOrder, ties by hierarchy order, and takes pointer
// input. A canvas nested inside another is laid out as an element of it but drawn
// (and hit-tested) as its own layer with its own sortOrder, using the root canvas's
// scale; with equal sort orders it draws over its parent.
#include "engine/Math.h"
#include "engine/scene/Component.h"

#include <vector>

namespace engine::ui {

// Draw layers: a canvas draws at CANVAS_LAYER_BASE + sortOrder, the sort order clamped
// to ±MAX_SORT_ORDER; layers from CANVAS_LAYER_TOP up cover every canvas (for overlays
// that are not canvases). World sprites draw far below CANVAS_LAYER_BASE.
inline constexpr int MAX_SORT_ORDER = 65535;
inline constexpr int CANVAS_LAYER_BASE = 1 << 20;
inline constexpr int CANVAS_LAYER_TOP = CANVAS_LAYER_BASE + MAX_SORT_ORDER + 1;

class Canvas : public ComponentT<Canvas> {
  public:
    int sortOrder = 0;

    // Pixels per canvas unit: the root canvas's scaler, or 1 without one.
    float scaleFactor() const;
    // Size in canvas units (the screen divided by the scale for a root canvas).
    Vector2 size() const;
    bool isRootCanvas() const;
    // The outermost canvas this one is drawn on (itself when it is a root).
    Canvas* rootCanvas() const;
    // Screen pixels (top left, y down) to root canvas units (bottom left, y up), and back.
    Vector2 ScreenToCanvasPoint(Vector2 screenPoint) const;
    Vector2 CanvasToScreenPoint(Vector2 canvasPoint) const;
    // Screen::safeArea in root canvas units (bottom left, y up).
    Rect safeArea() const;
    int drawLayer() const;

    // Enabled canvases on active objects, back to front. The pointers live for this call.
    static std::vector<Canvas*> SortedCanvases();
    static void SortedCanvases(std::vector<Canvas*>& out); // the same, into `out`

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine::ui
