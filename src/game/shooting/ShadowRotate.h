#pragma once
// A UI stripe laid along the diagonal of another UI rectangle: its rotation becomes the
// diagonal's angle plus an offset, its width the diagonal's length times a factor (its
// height is kept). The live stripes share one plain white picture, counted in _shadows.
// Main thread only.
#include "engine/Math.h"
#include "engine/scene/Component.h"

namespace engine::ui {
class Image;
class RectTransform;
} // namespace engine::ui

namespace Zentrix::Scripts {

class ShadowRotate : public engine::ComponentT<ShadowRotate> {
  public:
    // Live stripes (the users of the shared picture).
    static inline int _shadows = 0;
    // The shared picture exists while a stripe does.
    static inline bool _spr = false;

    engine::Color _color = engine::Color::White();
    float _widthCoef = 1;
    // Degrees added to the diagonal's angle.
    float _angleOffset = 0;
    // The stripe's image; it gets the shared picture and _color.
    engine::Ref<engine::ui::Image> _imgInner;
    bool _isStarted = false;
    // The rectangle to span (scene-configured).
    engine::Ref<engine::ui::RectTransform> recttr;
    // Its own rectangle; found on the same object when not set.
    engine::Ref<engine::ui::RectTransform> _rect;

    // Lays the stripe along recttr's diagonal now.
    void Layout();

    void OnStart() override;
    void OnEnable() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;
};

} // namespace Zentrix::Scripts
