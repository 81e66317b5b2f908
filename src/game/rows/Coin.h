#pragma once
// The coin pickup: the first ball through it adds a coin to the player's balance,
// reports the new balance to the stats server, leaves a floating "+1" and takes the
// pickup away. Main thread only.
#include "engine/scene/Component.h"

#include <functional>

namespace engine {
class SceneObject;
}

namespace Zentrix::Scripts {

class ScoreHandler;

class RowObject;

class Coin : public engine::ComponentT<Coin> {
  public:
    // The row object on the same object, found before the first frame.
    engine::Ref<RowObject> rowObject;
    // Handed over by the scene builder to the template: the score that counts the
    // coins, and where the new coin total is reported (the progress stats).
    engine::Ref<ScoreHandler> score;
    std::function<void(int coins)> reportCoins;

    // Template of the floating label left behind (a CoinPlus1); scene-configured.
    engine::SceneObject* coinPlus1Prefab() const { return _coinPlus1Prefab.Get(); }
    void SetCoinPlus1Prefab(engine::SceneObject* prefab) { _coinPlus1Prefab = prefab; }

    void OnStart() override;
    void OnTrigger(engine::Collider& other) override;

  private:
    engine::Ref<engine::SceneObject> _coinPlus1Prefab;
};

} // namespace Zentrix::Scripts
