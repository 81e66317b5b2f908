#pragma once
// Marks the child of a ball that carries its picture (the skin), so that a skin
// change finds and replaces it.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts {

class BallSprite : public engine::ComponentT<BallSprite> {};

} // namespace Zentrix::Scripts
