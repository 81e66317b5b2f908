#pragma once
// The trigger area along the bottom line: a brick entering it ends the game, a
// pickup entering it is removed without effect, balls pass freely.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts {

class GameOverBound : public engine::ComponentT<GameOverBound> {
  public:
    void OnTrigger(engine::Collider& other) override;
};

} // namespace Zentrix::Scripts
