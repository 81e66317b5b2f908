#pragma once
// Marks a scene object whose camera and canvas scaler ScreenScaler must leave alone.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts {

class ScreenScalerIgnore : public engine::ComponentT<ScreenScalerIgnore> {};

} // namespace Zentrix::Scripts
