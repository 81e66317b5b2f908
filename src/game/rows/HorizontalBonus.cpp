#include "game/rows/HorizontalBonus.h"

#include "engine/scene/SceneObject.h"
#include "game/rows/RowObject.h"

namespace Zentrix::Scripts {

void HorizontalBonus::OnCreate() {
    rowObject = GetComponent<RowObject>();
}

} // namespace Zentrix::Scripts
