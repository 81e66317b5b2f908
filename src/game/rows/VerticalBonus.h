#pragma once
// The column laser of a row. Marks its row object's kind; its reaction to balls comes
// with the shooting side of the game.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts {

class RowObject;

class VerticalBonus : public engine::ComponentT<VerticalBonus> {
  public:
    engine::Ref<RowObject> rowObject;

    void OnCreate() override;
};

} // namespace Zentrix::Scripts
