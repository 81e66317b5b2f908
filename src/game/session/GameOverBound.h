#pragma once
// The trigger area along the bottom line: a brick entering it ends the game, a
// pickup entering it is removed without effect, balls pass freely.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Zentrix::Scripts {

class GameManager;

class GameOverBound : public engine::ComponentT<GameOverBound> {
  public:
    // Handed over by the scene builder: the game a brick ends.
    engine::Ref<GameManager> game;

    void OnTrigger(engine::Collider& other) override;
};

} // namespace Zentrix::Scripts
