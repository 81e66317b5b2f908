#include "game/rows/PlusBonus.h"

#include "engine/scene/SceneObject.h"
#include "game/rows/RowObject.h"

namespace Zentrix::Scripts {

void PlusBonus::OnStart() {
    rowObject = GetComponent<RowObject>();
}

} // namespace Zentrix::Scripts
