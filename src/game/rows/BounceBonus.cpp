#include "game/rows/BounceBonus.h"

#include "engine/scene/SceneObject.h"
#include "game/rows/RowObject.h"

namespace Zentrix::Scripts {

void BounceBonus::OnCreate() {
    rowObject = GetComponent<RowObject>();
}

} // namespace Zentrix::Scripts
