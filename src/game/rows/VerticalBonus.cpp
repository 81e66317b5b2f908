#include "game/rows/VerticalBonus.h"

#include "engine/scene/SceneObject.h"
#include "game/rows/RowObject.h"

namespace Zentrix::Scripts {

void VerticalBonus::OnCreate() {
    rowObject = GetComponent<RowObject>();
}

} // namespace Zentrix::Scripts
