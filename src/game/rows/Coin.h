#pragma once
// The coin pickup of a row. Marks its row object's kind; its reaction to balls comes
// with the shooting side of the game.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts {

class RowObject;

class Coin : public engine::ComponentT<Coin> {
  public:
    engine::Ref<RowObject> rowObject;

    void OnStart() override;
};

} // namespace Zentrix::Scripts
