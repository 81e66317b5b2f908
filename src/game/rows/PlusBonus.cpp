/*
 * Turns a ball's contact with the pickup into one more ball: the count rises, then come the label,
 * the removal from the row and the event.
 */
#include "game/rows/PlusBonus.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/rows/PickupContact.h"
#include "game/rows/RowObject.h"
#include "game/session/PlayEvents.h"
#include "game/shooting/ShootHandler.h"

namespace Zentrix::Scripts {

void PlusBonus::OnStart() {
    rowObject = GetComponent<RowObject>();
}

void PlusBonus::OnTrigger(engine::Collider& other) {
    // Two balls entering in the same step: only the first one collects it.
    if (gameObject()->isDestroyQueued() || !BallTouching(other)) return;
    if (!rowObject) rowObject = GetComponent<RowObject>();

    // With no shooter the pickup is still used up, and the event still fires.
    if (shooter) shooter->ammos += 1;
    if (_ballPlus1Prefab) gameObject()->scene()->Clone(_ballPlus1Prefab.Get(), transform().position(), 0.0f);
    if (rowObject) rowObject->DestroySelf();
    PlayEvents::onPlusOneCollected.Invoke();
}

} // namespace Zentrix::Scripts
