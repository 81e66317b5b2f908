#pragma once
// Stand-alone spin: every frame the element turns about the screen normal by speed
// degrees per game second (negative turns clockwise). Frozen at time scale 0.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts::GUIEffects {

class UIRotate : public engine::ComponentT<UIRotate> {
  public:
    float speed = -20;

    void OnFrame() override;
};

} // namespace Zentrix::Scripts::GUIEffects
