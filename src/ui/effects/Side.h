#pragma once
// The edge of the canvas an effect moves an element from or to.

namespace Zentrix::Scripts::GUIEffects {

enum class Side { top = 0, bottom = 1, left = 2, right = 3 };

} // namespace Zentrix::Scripts::GUIEffects
