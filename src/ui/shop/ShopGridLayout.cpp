/*
 * Computes one scale for the whole grid, then places each active child around the centre of the
 * rectangle. The pass works from the settings and the current children alone, so it can be
 * repeated every frame.
 */
#include "ui/shop/ShopGridLayout.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <vector>

namespace Zentrix::Scripts::GUIScripts {

float ShopGridLayout::FitScale(engine::Vector2 area, int count) const {
    if (count <= 0 || columns <= 0) return 1;
    const int cols = std::min(columns, count);
    // Rounds up: 5 cells in 4 columns give (5 + 3) / 4 = 2 rows.
    const int rows = (count + columns - 1) / columns;
    // Gaps lie only between cells: 4 default columns need 4 * 236 + 3 * 20 = 1004, so an area 502
    // wide gives scale 0.5.
    const float width = cols * cellSize.x + (cols - 1) * spacing.x;
    const float height = rows * cellSize.y + (rows - 1) * spacing.y;
    float s = 1;
    if (width > 0) s = std::min(s, area.x / width);
    if (height > 0) s = std::min(s, area.y / height);
    return std::max(s, 0.0f);
}

void ShopGridLayout::Layout() {
    auto* own = GetComponent<engine::ui::RectTransform>();
    if (!own || columns <= 0) return;
    std::vector<engine::ui::RectTransform*> cells;
    for (engine::SceneObject* child : gameObject()->children())
        if (child->activeSelf() && !child->isDestroyQueued())
            if (auto* rt = child->GetComponent<engine::ui::RectTransform>()) cells.push_back(rt);
    const int count = static_cast<int>(cells.size());
    if (count == 0) return;
    const float s = FitScale(own->size(), count);
    const int cols = std::min(columns, count);
    const int rows = (count + columns - 1) / columns;
    const engine::Vector2 step{(cellSize.x + spacing.x) * s, (cellSize.y + spacing.y) * s};
    for (int i = 0; i < count; ++i) {
        const int col = i % columns, row = i / columns;
        engine::ui::RectTransform* rt = cells[i];
        rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
        rt->pivot = {0.5f, 0.5f};
        rt->sizeDelta = cellSize;
        // Offsets are symmetric about the centre: 4 columns at scale 1 step by 256, giving x =
        // -384, -128, 128, 384. A partly filled last row starts at the left column.
        rt->anchoredPosition = {(col - (cols - 1) * 0.5f) * step.x, ((rows - 1) * 0.5f - row) * step.y};
        const engine::Vector3 scale{s, s, 1};
        if (rt->transform().localScale() != scale) rt->transform().SetLocalScale(scale);
    }
}

} // namespace Zentrix::Scripts::GUIScripts
