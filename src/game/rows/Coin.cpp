#include "game/rows/Coin.h"

#include "engine/scene/SceneObject.h"
#include "game/rows/RowObject.h"

namespace Zentrix::Scripts {

void Coin::OnStart() {
    rowObject = GetComponent<RowObject>();
}

} // namespace Zentrix::Scripts
