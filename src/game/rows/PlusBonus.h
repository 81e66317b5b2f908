#pragma once
// The +1 ball pickup of a row. Marks its row object's kind; its reaction to balls comes
// with the shooting side of the game.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts {

class RowObject;

class PlusBonus : public engine::ComponentT<PlusBonus> {
  public:
    engine::Ref<RowObject> rowObject;

    void OnStart() override;
};

} // namespace Zentrix::Scripts
