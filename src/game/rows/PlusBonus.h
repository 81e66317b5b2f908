#pragma once
// The +1 ball pickup: the first ball through it adds a ball to the player's count,
// leaves a floating "+1" and takes the pickup away. Main thread only.
#include "engine/scene/Component.h"

namespace engine {
class SceneObject;
}

namespace Zentrix::Scripts {

class ShootHandler;

class RowObject;

class PlusBonus : public engine::ComponentT<PlusBonus> {
  public:
    // The row object on the same object, found before the first frame.
    engine::Ref<RowObject> rowObject;
    // The shooter whose ball count it raises (handed over by the scene builder).
    engine::Ref<ShootHandler> shooter;

    // Template of the floating label left behind (a BallPlus1); scene-configured.
    engine::SceneObject* ballPlus1Prefab() const { return _ballPlus1Prefab.Get(); }
    void SetBallPlus1Prefab(engine::SceneObject* prefab) { _ballPlus1Prefab = prefab; }

    void OnStart() override;
    void OnTrigger(engine::Collider& other) override;

  private:
    engine::Ref<engine::SceneObject> _ballPlus1Prefab;
};

} // namespace Zentrix::Scripts
