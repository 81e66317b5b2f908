#pragma once
// The column laser: every ball through it takes one life from every brick, in every
// row, whose world x equals its own exactly (a column shares its x to the last bit),
// and fires the beam. It stays for the rest of the volley and is removed at its row's
// next move down. Main thread only.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts {

class RowsManager;

class RowObject;
class LaserEffect;

class VerticalBonus : public engine::ComponentT<VerticalBonus> {
  public:
    // On the same object, found on creation.
    engine::Ref<RowObject> rowObject;
    // The rows whose bricks in its column it strikes (handed over by the scene builder).
    engine::Ref<RowsManager> rowsManager;
    engine::Ref<LaserEffect> laserEffect;

    void OnCreate() override;
    void OnTrigger(engine::Collider& other) override;
};

} // namespace Zentrix::Scripts
