#pragma once
// The ball deflector of a row. Marks its row object's kind; its reaction to balls comes
// with the shooting side of the game.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts {

class RowObject;

class BounceBonus : public engine::ComponentT<BounceBonus> {
  public:
    engine::Ref<RowObject> rowObject;

    void OnCreate() override;
};

} // namespace Zentrix::Scripts
