#pragma once
// A text label in its rectangle. With bestFit (the default) the font shrinks, never
// below minFontSize, until the text fits the rectangle, so it never overflows.
// Labels do not take hits by default (raycastTarget false), so they never steal a
// touch from the playfield; a button's label passes its hits to the button anyway.
#include "engine/ui/Graphic.h"

#include <string>

namespace engine::ui {

class Text : public ComponentT<Text, Graphic> {
  public:
    enum class HorizontalAlign { left, center, right };
    enum class VerticalAlign { top, middle, bottom };

    std::string text;
    float fontSize = 40; // canvas units, the font's em size (a line is a little taller)
    bool bold = false;
    HorizontalAlign alignment = HorizontalAlign::center;
    VerticalAlign verticalAlignment = VerticalAlign::middle;
    // Break words onto lines no wider than the rectangle.
    bool wrap = false;
    bool bestFit = true;
    float minFontSize = 10;

    Text() { raycastTarget = false; }

    // The font size the label is drawn at (canvas units), after best fit.
    float FittedFontSize() const;
    // Size of the text at fontSize (canvas units), wrapped to the rectangle when wrap is on.
    Vector2 preferredSize() const;

    void Emit(const GraphicDrawContext& ctx, DrawList& out) const override;

    // Largest size ≤ size (not below minSize) at which `text` fits a box × box (canvas
    // units); `pixelsPerUnit` converts to the pixels the font is measured in.
    static float FitFontSize(const std::string& text, bool bold, bool wrap, float size, float minSize,
                             Vector2 box, float pixelsPerUnit);

  private:
    float Fit(Vector2 box, float pixelsPerUnit) const;

    // Last fit, reused while nothing it depends on changed (measuring costs font work).
    struct FitCache {
        std::string text;
        float fontSize = -1, minFontSize = -1, pixelsPerUnit = -1, result = 0;
        Vector2 box{-1, -1};
        bool bold = false, wrap = false;
    };
    mutable FitCache _fit;
};

} // namespace engine::ui
