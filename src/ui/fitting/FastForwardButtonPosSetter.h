#pragma once
// Places the fast-forward touch area between the banner advertisement (at the bottom
// of the screen) and the bottom of the playfield: centred at `pos` of the way up that
// gap and as tall as it can be while staying clear of the nearer edge, less
// EDGE_MARGIN units (never less than MIN_HEIGHT). Placed once per component, two frames after its first
// enable, and again whenever the screen's size or safe area changes (re-enabling alone does not move it).
// Canvas units of the nearest canvas scaler above it; the element is expected to be
// anchored at the bottom of the canvas with its pivot at its centre. Main thread only.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/tasks/Task.h"

namespace engine {
class Camera;
class SceneObject;
} // namespace engine
namespace engine::ui {
class RectTransform;
}

namespace Zentrix::Scripts {

class FastForwardButtonPosSetter : public engine::ComponentT<FastForwardButtonPosSetter> {
  public:
    static constexpr float EDGE_MARGIN = 20;
    // The smallest height of the area (canvas units); a narrower gap gets this height,
    // placed on top of the banner.
    static constexpr float MIN_HEIGHT = 96;

    // Where the area's centre sits between the banner (0) and the playfield bottom (1).
    float pos = 0.75f;
    // Scene-configured: the marker at the bottom of the playfield (world space).
    engine::Ref<engine::SceneObject> posBottom;
    // Scene-configured: the playfield's camera, which places the marker on the screen.
    engine::Ref<engine::Camera> camera;
    bool isSet = false;

    // Centre height above the canvas bottom and the area's height, in canvas units,
    // from the gap's edges in canvas units.
    struct Placement {
        float p = 0;
        float height = 0;
    };
    static Placement Compute(float bottom, float top, float pos);

    // Sizes and places the area, the first time only; logs "###SET " and the centre.
    void Set();

    void OnCreate() override;
    void OnEnable() override;
    // Places the area again at the first frame after the screen changed.
    void OnFrame() override;
    void OnCloned(const engine::CloneMap& map) override;

  private:
    engine::Task SetAfterTwoFrames();

    engine::Ref<engine::ui::RectTransform> _rect;
    engine::Ref<engine::ui::RectTransform> _rectScaler;
    unsigned long long _screenVersion = 0; // Screen::version() of the last placement
};

} // namespace Zentrix::Scripts
