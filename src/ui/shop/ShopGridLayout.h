#pragma once
// Lays the active children of its object out in a centred grid of equal cells, row by
// row in hierarchy order, and shrinks the cells (never grows them) when the grid
// would not fit the object's rectangle. Lays out when enabled and after every frame,
// so entries added at any time find their place before they are drawn.
// Main thread only.
#include "engine/Math.h"
#include "engine/scene/Component.h"

namespace Zentrix::Scripts::GUIScripts {

class ShopGridLayout : public engine::ComponentT<ShopGridLayout> {
  public:
    int columns = 4;
    engine::Vector2 cellSize{236, 300};
    engine::Vector2 spacing{20, 24};

    // The scale the cells get in a rectangle of `area` for `count` cells (≤ 1).
    float FitScale(engine::Vector2 area, int count) const;
    void Layout();

    void OnEnable() override { Layout(); }
    void OnLateFrame() override { Layout(); }
};

} // namespace Zentrix::Scripts::GUIScripts
