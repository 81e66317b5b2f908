/*
 * Turns a ball's contact with a coin into a payout. The balance and its report come first, then
 * the label, the removal from the row and, last, the event.
 */
#include "game/rows/Coin.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/progress/ScoreHandler.h"
#include "game/rows/PickupContact.h"
#include "game/rows/RowObject.h"
#include "game/session/PlayEvents.h"

namespace Zentrix::Scripts {

void Coin::OnStart() {
    rowObject = GetComponent<RowObject>();
}

void Coin::OnTrigger(engine::Collider& other) {
    // Two balls entering in the same step: only the first one collects it.
    if (gameObject()->isDestroyQueued() || !BallTouching(other)) return;
    // If the lookup found nothing, the coin would pay but stay in its row, so it is tried again
    // here.
    if (!rowObject) rowObject = GetComponent<RowObject>();

    if (auto* scores = score.Get()) {
        scores->AddSpecialPoints(1);
        if (reportCoins) reportCoins(scores->specialPoints());
    }
    if (_coinPlus1Prefab) gameObject()->scene()->Clone(_coinPlus1Prefab.Get(), transform().position(), 0.0f);
    if (rowObject) rowObject->DestroySelf();
    PlayEvents::onCoinCollected.Invoke();
}

} // namespace Zentrix::Scripts
