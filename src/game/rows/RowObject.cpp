/*
 * Links a brick or pickup to the row that holds it. The kind follows from the components found on
 * creation, and the row is either set by RowsGenerator or looked up before the first frame.
 * Leaving the row and describing the object for the save both rest on those two results.
 */
#include "game/rows/RowObject.h"

#include "engine/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/rows/BounceBonus.h"
#include "game/rows/Brick.h"
#include "game/rows/Coin.h"
#include "game/rows/HorizontalBonus.h"
#include "game/rows/PlusBonus.h"
#include "game/rows/Row.h"
#include "game/rows/VerticalBonus.h"

#include <algorithm>

namespace Zentrix::Scripts {

const char* RowObject::TypeName(ObjectType type) {
    switch (type) {
    case ObjectType::BRICK:
        return "BRICK";
    case ObjectType::PLUS:
        return "PLUS";
    case ObjectType::COIN:
        return "COIN";
    case ObjectType::HORIZONTALBONUS:
        return "HORIZONTALBONUS";
    case ObjectType::VERTICALBONUS:
        return "VERTICALBONUS";
    case ObjectType::BOUNCEBONUS:
        return "BOUNCEBONUS";
    case ObjectType::NONE:
        return "NONE";
    }
    return "NONE";
}

RowObject::ObjectType RowObject::DetectType() const {
    // Each match overwrites the one before, so an object with both a Brick and a Coin reports
    // COIN.
    ObjectType t = ObjectType::NONE;
    if (GetComponent<Brick>()) t = ObjectType::BRICK;
    if (GetComponent<PlusBonus>()) t = ObjectType::PLUS;
    if (GetComponent<Coin>()) t = ObjectType::COIN;
    if (GetComponent<HorizontalBonus>()) t = ObjectType::HORIZONTALBONUS;
    if (GetComponent<VerticalBonus>()) t = ObjectType::VERTICALBONUS;
    if (GetComponent<BounceBonus>()) t = ObjectType::BOUNCEBONUS;
    return t;
}

void RowObject::OnCreate() {
    brickComponent = GetComponent<Brick>();
    plusComponent = GetComponent<PlusBonus>();
    coinComponent = GetComponent<Coin>();
    horizontalBonusComponent = GetComponent<HorizontalBonus>();
    verticalBonusComponent = GetComponent<VerticalBonus>();
    bounceBonusComponent = GetComponent<BounceBonus>();
    objectType = DetectType();
}

void RowObject::OnStart() {
    // The search begins at the parent and climbs from there; a row that the generator has already
    // set is kept.
    if (!parentRow)
        parentRow = gameObject()->parent() ? gameObject()->parent()->GetComponentInParent<Row>() : nullptr;
}

void RowObject::OnCloned(const engine::CloneMap& map) {
    // The copied reference names the source's row, so it has to be translated to the row that
    // belongs to the clone.
    parentRow = map.Map(parentRow);
}

void RowObject::DestroySelf() {
    // Covers a call that comes before the first frame, when the row may not have been looked up
    // yet.
    if (!parentRow) OnStart();
    if (parentRow) {
        auto& list = parentRow->rowObjects;
        // The entry goes at once although the object itself lives until the destruction point, so
        // the row's emptiness check, ContainsBrick and the save stop counting it immediately.
        list.erase(
            std::remove_if(list.begin(), list.end(),
                           [this](const engine::Ref<RowObject>& r) { return r.GetUnchecked() == this; }),
            list.end());
    } else {
        engine::LogError("RowObject: '" + name() + "' has no row to leave");
    }
    if (auto* scene = gameObject()->scene()) scene->Destroy(gameObject());
}

BlockSaveable RowObject::GetSaveData() const {
    BlockSaveable b;
    const Brick* brick = brickComponent.Get();
    if (objectType == ObjectType::BRICK && brick) {
        // A brick falling away (life used up) is recorded with life 0.
        b.hp = brick->life > 0 ? brick->life : 0;
        b.isDouble = brick->isDoubleLife;
    }
    // Only x is stored per object; on rebuilding, the height comes from the row's own posy.
    b.posx = gameObject()->transform.position().x;
    b.type = static_cast<std::int32_t>(objectType);
    return b;
}

} // namespace Zentrix::Scripts
