#pragma once
// The canvas of the page fills the viewport; the engine keeps the portrait column in
// its middle (Screen::SetMaxAspect), so a landscape phone shows the column between
// bars. The page measures its CSS size, the device's pixel ratio and the CSS
// safe-area insets (a notch, rounded corners, the home bar); this turns them into the
// display the engine draws on: pixels, and the safe area with its origin at the bottom
// left as Screen keeps it. Pure logic, without the browser, so the desktop's tests
// check it.
#include "engine/Math.h"

namespace engine::weblayout {

struct Insets {
    float top = 0, right = 0, bottom = 0, left = 0; // CSS pixels
};

struct Display {
    int width = 0, height = 0; // device pixels
    Rect safeArea;             // device pixels, origin bottom left
};

// The display for a viewport of `cssWidth` x `cssHeight` CSS pixels at `pixelRatio`
// device pixels each. Insets are clamped to the viewport (negative ones count as 0;
// insets that would leave nothing leave the safe area empty). A viewport or ratio that
// is not positive gives a 1 x 1 display.
Display Compute(float cssWidth, float cssHeight, float pixelRatio, Insets insets);

} // namespace engine::weblayout
