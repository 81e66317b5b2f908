#pragma once
// Base of everything a canvas draws (Image, Text). A graphic fills its object's
// rectangle; its colour is multiplied by the alpha of the groups above it and by the
// tint of a Button that targets it.
#include "engine/Math.h"
#include "engine/render/Render.h"
#include "engine/scene/Component.h"
#include "engine/ui/UiSpace.h"

namespace engine::ui {

class Canvas;

// What the canvas drawer hands a graphic for one frame.
struct GraphicDrawContext {
    UiSpace space;        // the graphic's object
    float groupAlpha = 1; // product of the groups above
    Color tint = Color::White();
    int layer = 0;
};

class Graphic : public Component {
  public:
    Color color = Color::White();
    // Takes part in hit tests (and so in IsPointerOverUI and button presses).
    bool raycastTarget = true;

    void SetAlpha(float a) { color.a = a; }
    float alpha() const { return color.a; }
    // The canvas the graphic is drawn on (nearest above it), or nullptr.
    Canvas* canvas() const;
    // color.a times the alpha of every group above.
    float EffectiveAlpha() const;

    // Adds this frame's draw items. Called by the canvas drawer only.
    virtual void Emit(const GraphicDrawContext& ctx, DrawList& out) const = 0;

  protected:
    // An item covering `local` (a rectangle of the layout frame) with this graphic's
    // colour, tint and group alpha applied.
    DrawItem MakeItem(const GraphicDrawContext& ctx, Rect local) const;
};

} // namespace engine::ui
