/*
 * Resizes or raises a rectangle so that it clears the ad banner or, in the above mode, another
 * rectangle. Fit picks the case from mode, and Inset gives the missing distance in canvas units.
 * Lowest finds the bottom edge of the lowest button or text by laying out the tree from its
 * anchors.
 */
#include "ui/fitting/BannerClearance.h"

#include "ads/IAdnetworksManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <optional>

namespace Zentrix::Scripts {

namespace {
// Each child's rectangle becomes the frame for its own children; a child without a RectTransform
// passes its parent's frame on. Containers are walked but not counted.
void LowestIn(const engine::SceneObject& o, engine::Rect frame, std::optional<float>& lowest) {
    for (const engine::SceneObject* child : o.children()) {
        engine::Rect r = frame;
        if (auto* rt = child->GetComponent<engine::ui::RectTransform>())
            r = engine::ui::RectTransform::LayoutRect(frame, rt->anchorMin, rt->anchorMax, rt->pivot,
                                                      rt->anchoredPosition, rt->sizeDelta);
        if (child->GetComponent<engine::ui::Button>() || child->GetComponent<engine::ui::Text>())
            lowest = lowest ? std::min(*lowest, r.y) : r.y;
        LowestIn(*child, r, lowest);
    }
}
} // namespace

float BannerClearance::Inset(float edge, float bannerHeight, float margin) {
    // With a banner of 100 and a margin of 10, an edge at 20 needs 90, while one at 150 already
    // clears and gives 0.
    return std::max(0.0f, bannerHeight + margin - edge);
}

float BannerClearance::Lowest(const engine::SceneObject& root, engine::Vector2 size) {
    std::optional<float> lowest;
    // The frame is centred on the origin, so the result is relative to the root's centre: in a
    // height of 800, an edge 100 above the bottom gives -300.
    LowestIn(root, {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y}, lowest);
    return lowest.value_or(0);
}

void BannerClearance::OnCreate() {
    _rect = GetComponent<engine::ui::RectTransform>();
}

void BannerClearance::Fit() {
    engine::ui::RectTransform* rect = _rect.Get();
    engine::SceneObject* parent = gameObject()->parent();
    if (!rect || !parent) return;
    if (mode == Mode::above) {
        engine::ui::RectTransform* other = below.Get();
        if (!other) return;
        if (!_measured) {
            _builtSize = rect->sizeDelta;
            _measured = true;
        }
        // Measuring starts from the built size, so repeated calls do not trim an already trimmed
        // height.
        rect->sizeDelta = _builtSize;
        const engine::Rect mine = rect->canvasRect();
        const engine::Rect under = other->canvasRect();
        const float trim = Inset(mine.y, under.y + under.height, margin);
        // With a centred pivot half of the cut comes off each end, so the bottom edge rises by
        // trim only if the height loses twice that.
        rect->sizeDelta.y = _builtSize.y - 2 * trim;
        return;
    }
    auto* parentRect = parent->GetComponent<engine::ui::RectTransform>();
    auto* canvas = gameObject()->GetComponentInParent<engine::ui::Canvas>();
    if (!parentRect || !canvas) return;
    const float scale = canvas->scaleFactor();
    if (!(scale > 0)) return;
    const float banner = IAdnetworksManager::BannerHeight() / scale;
    const engine::Rect box = parentRect->canvasRect();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->pivot = {0.5f, 0.5f};
    if (mode == Mode::raiseBottom) {
        const float inset = Inset(box.y, banner, margin);
        rect->sizeDelta = {0, -inset};
        // Moving up by half the inset keeps the top edge in place: an inset of 60 lowers the top
        // by 30 and the shift returns it.
        rect->anchoredPosition = {0, inset * 0.5f};
    } else {
        rect->sizeDelta = {0, 0};
        // Here the whole rectangle moves up uncut, just far enough for the edge at lowest,
        // measured from the box's centre, to clear the banner.
        rect->anchoredPosition = {0, Inset(box.y + box.height * 0.5f + lowest, banner, margin)};
    }
}

void BannerClearance::OnCloned(const engine::CloneMap& map) {
    _rect = map.Map(_rect);
    below = map.Map(below);
}

} // namespace Zentrix::Scripts
