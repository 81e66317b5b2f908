#include "ui/fitting/BannerClearance.h"

#include "ads/IAdnetworksManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Zentrix::Scripts {

float BannerClearance::Inset(float parentBottom, float bannerHeight, float margin) {
    return std::max(0.0f, bannerHeight + margin - parentBottom);
}

void BannerClearance::OnCreate() {
    _rect = GetComponent<engine::ui::RectTransform>();
}

void BannerClearance::Fit() {
    engine::ui::RectTransform* rect = _rect.Get();
    engine::SceneObject* parent = gameObject()->parent();
    if (!rect || !parent) return;
    auto* parentRect = parent->GetComponent<engine::ui::RectTransform>();
    auto* canvas = gameObject()->GetComponentInParent<engine::ui::Canvas>();
    if (!parentRect || !canvas) return;
    const float scale = canvas->scaleFactor();
    if (!(scale > 0)) return;
    const float inset =
        Inset(parentRect->canvasRect().y, IAdnetworksManager::BannerHeight() / scale, margin);
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->pivot = {0.5f, 0.5f};
    rect->sizeDelta = {0, -inset};
    rect->anchoredPosition = {0, inset * 0.5f};
}

void BannerClearance::OnCloned(const engine::CloneMap& map) {
    _rect = map.Map(_rect);
}

} // namespace Zentrix::Scripts
