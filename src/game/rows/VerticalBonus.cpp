/*
 * Reacts to a ball's contact by damaging the bricks in its column, then firing the beam, marking
 * its row object for removal and raising the laser event. Without a rows manager the damage is
 * skipped but the rest still happens.
 */
#include "game/rows/VerticalBonus.h"

#include "engine/scene/SceneObject.h"
#include "game/rows/Brick.h"
#include "game/rows/LaserEffect.h"
#include "game/rows/PickupContact.h"
#include "game/rows/Row.h"
#include "game/rows/RowObject.h"
#include "game/rows/RowsManager.h"
#include "game/session/PlayEvents.h"

#include <vector>

namespace Zentrix::Scripts {

void VerticalBonus::OnCreate() {
    rowObject = GetComponent<RowObject>();
    laserEffect = GetComponent<LaserEffect>();
}

void VerticalBonus::OnTrigger(engine::Collider& other) {
    if (!BallTouching(other)) return;
    if (auto* rm = rowsManager.Get()) {
        const float x = transform().position().x;
        // Bricks are gathered first and struck afterwards, so a brick destroyed by the damage
        // cannot change the lists being walked.
        std::vector<Brick*> struck;
        for (const auto& row : rm->rows) {
            if (!row) continue;
            for (const auto& o : row->rowObjects)
                if (o && o->objectType == RowObject::ObjectType::BRICK && o->brickComponent &&
                    o->transform().position().x == x)
                    struck.push_back(o->brickComponent.Get());
        }
        for (Brick* b : struck)
            b->TakeDamage();
    }
    if (laserEffect) laserEffect->TriggerLaserEffect();
    if (rowObject) rowObject->hasToBeDestroyedAtNextRowMoveDown = true;
    PlayEvents::onLaserFired.Invoke();
}

} // namespace Zentrix::Scripts
