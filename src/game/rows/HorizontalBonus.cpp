/*
 * Takes one life from the bricks of its row on each ball contact, then plays the beam and fires
 * onLaserFired. The pickup is only marked for removal, so until the row moves down a further
 * contact hits the row again.
 */
#include "game/rows/HorizontalBonus.h"

#include "engine/scene/SceneObject.h"
#include "game/rows/Brick.h"
#include "game/rows/LaserEffect.h"
#include "game/rows/PickupContact.h"
#include "game/rows/Row.h"
#include "game/rows/RowObject.h"
#include "game/session/PlayEvents.h"

namespace Zentrix::Scripts {

void HorizontalBonus::OnCreate() {
    rowObject = GetComponent<RowObject>();
    laserEffect = GetComponent<LaserEffect>();
}

void HorizontalBonus::OnTrigger(engine::Collider& other) {
    if (!BallTouching(other)) return;
    // With no parent, or no Row found from it, no brick is hit, but the beam, the mark and the
    // event still follow.
    engine::SceneObject* parent = gameObject()->parent();
    if (Row* row = parent ? parent->GetComponentInParent<Row>() : nullptr) {
        // Walk a copy: nothing a brick does when hit may change what this walk sees.
        const auto objects = row->rowObjects;
        for (const auto& o : objects)
            if (o && o->objectType == RowObject::ObjectType::BRICK && o->brickComponent)
                o->brickComponent->TakeDamage();
    }
    if (laserEffect) laserEffect->TriggerLaserEffect();
    if (rowObject) rowObject->hasToBeDestroyedAtNextRowMoveDown = true;
    PlayEvents::onLaserFired.Invoke();
}

} // namespace Zentrix::Scripts
