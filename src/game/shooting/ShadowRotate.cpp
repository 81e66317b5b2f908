/*
 * Fits the stripe to the diagonal of recttr on start and whenever it is enabled again, and counts
 * started stripes so that _spr is true only while one lives.
 */
#include "game/shooting/ShadowRotate.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace Zentrix::Scripts {

void ShadowRotate::OnCloned(const engine::CloneMap& map) {
    _imgInner = map.Map(_imgInner);
    recttr = map.Map(recttr);
    _rect = map.Map(_rect);
    // A copy has not been counted yet; cleared, the flag makes its own OnStart count it, and keeps
    // OnDestroy from subtracting a stripe that was never added.
    _isStarted = false;
}

void ShadowRotate::OnStart() {
    if (_shadows == 0) _spr = true;
    if (auto* img = _imgInner.Get()) {
        img->shape = engine::Shape::box;
        img->color = _color;
    }
    _shadows += 1;
    _isStarted = true;
    Layout();
}

void ShadowRotate::OnEnable() {
    if (_isStarted) Layout();
}

void ShadowRotate::OnDestroy() {
    if (!_isStarted) return;
    _shadows -= 1;
    if (_shadows <= 0) _spr = false;
}

void ShadowRotate::Layout() {
    if (!_rect) _rect = GetComponent<engine::ui::RectTransform>();
    if (!recttr || !_rect) return;
    const engine::Vector2 size = recttr->size();
    const float w = size.x, h = size.y;
    // A 4 by 3 rectangle gives about 36.9 degrees and a length of 5, before offset and factor.
    transform().SetLocalRotation(std::atan2(h, w) * engine::math::RAD2DEG + _angleOffset);
    _rect->SetSize({std::sqrt(w * w + h * h) * _widthCoef, _rect->size().y});
}

} // namespace Zentrix::Scripts
