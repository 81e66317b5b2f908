/*
 * Clones a row template under the generator, moves it to its height and fills it with scaled
 * clones of object templates. New, restored and deflector rows share NewRow and PlaceObject and
 * differ in where kinds and positions come from. The cell side follows from the bounds and the
 * column count, and sets both the spacing and the scale. Each builder keeps activation on hold
 * while it fills its row.
 */
#include "game/rows/RowsGenerator.h"

#include "engine/Log.h"
#include "engine/render/Render.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/rows/Brick.h"
#include "game/rows/ItemPicker.h"
#include "game/rows/Row.h"
#include "game/rows/RowsManager.h"
#include "game/session/GameBounds.h"
#include "game/session/GameRandom.h"

#include <cmath>

namespace Zentrix::Scripts {

void RowsGenerator::OnCreate() {
    SceneInstance::OnCreate();
    // Computed once, while brickSideSize is worked out at each call: changing the column count or
    // the gap later would alter the spacing but not the scale.
    calculatedBrickScale = CalculateBrickScaleBasedOnNumberOfBricksPerRow();
}

// Gaps also lie outside the first and last cell, hence n + 1 of them. With a width of 5.4, 7
// columns and a gap of 0.05 the side is (5.4 - 0.4) / 7 = 0.714. The column count must be above 0,
// as it is the divisor.
float RowsGenerator::brickSideSize() const {
    const float width = bounds ? bounds->GetWidth() : 0.0f;
    const float n = static_cast<float>(numberOfBrickPerRow);
    return (width - spaceBetweenEachBrick * (n + 1)) / n;
}

engine::Vector2 RowsGenerator::CalculateBrickScaleBasedOnNumberOfBricksPerRow() const {
    // Measured on the template itself: the side a cell needs over the width its picture
    // has at the template's own scale.
    const engine::SceneObject* brick = brickPrefab.Get();
    const auto* picture = brick ? brick->GetComponentInChildren<engine::SpriteRenderer>(true) : nullptr;
    if (!picture) {
        engine::LogError("RowsGenerator: the brick template has no picture; row objects keep scale 1");
        return {1, 1};
    }
    const float pictureWidth = picture->bounds().size.x;
    // Written as a negated test so that a NaN width is refused as well as zero.
    if (!(pictureWidth > 0)) {
        engine::LogError("RowsGenerator: the brick template's picture has no width");
        return {1, 1};
    }
    // The measured width already includes the template's own scale, so that scale is multiplied
    // back in. A template at scale 0.5 with a picture 1 wide and a side of 0.714 gives 0.357.
    const float scale = brickSideSize() * brick->transform.localScale().x / pictureWidth;
    return {scale, scale};
}

Row* RowsGenerator::NewRow() {
    if (!rowPrefab) {
        engine::LogError("RowsGenerator: no row template");
        return nullptr;
    }
    engine::SceneObject* go = gameObject()->scene()->Clone(rowPrefab.Get(), gameObject());
    Row* row = go ? go->GetComponent<Row>() : nullptr;
    if (!row) engine::LogError("RowsGenerator: the row template has no Row");
    return row;
}

// Links both ways, the row's list and parentRow, so the object can leave its row later. The row
// must already stand at its final height, because moving it afterwards would carry its children
// along.
RowObject* RowsGenerator::PlaceObject(Row& row, const engine::SceneObject* prefab, engine::Vector3 position) {
    engine::SceneObject* go = gameObject()->scene()->Clone(prefab, row.gameObject());
    if (!go) return nullptr;
    go->transform.SetLocalScale({calculatedBrickScale.x, calculatedBrickScale.y, 0});
    go->transform.SetPosition(position);
    RowObject* ro = go->GetComponent<RowObject>();
    if (ro) {
        row.rowObjects.emplace_back(ro);
        ro->parentRow = &row;
    } else {
        engine::LogError("RowsGenerator: template '" + prefab->name() + "' has no RowObject");
    }
    return ro;
}

Row* RowsGenerator::GenerateRow() {
    auto hold = gameObject()->scene()->HoldActivation();
    Row* row = NewRow();
    if (!row || !bounds) return row;
    const float side = brickSideSize();
    const float gap = spaceBetweenEachBrick;
    const engine::Vector2 topLeft = bounds->topLeftCorner();
    auto& t = row->transform();
    engine::Vector3 p = t.position();
    const float y = topLeft.y - side * 0.5f - gap;
    t.SetPosition({p.x, y, p.z});

    const int plusColumn = GameRandom::Range(0, numberOfBrickPerRow);
    // With a left edge of -2.7, a side of 0.714 and a gap of 0.05, column 0 is centred at -2.293
    // and column 3 at 0. As x depends on i alone, a column left empty does not shift its
    // neighbours.
    for (int i = 0; i < numberOfBrickPerRow; ++i) {
        engine::SceneObject* prefab = i == plusColumn ? plusBonus.Get() : GetObjectToSpawn();
        if (!prefab) continue;
        // One expression for every object of a column, so a column shares its x to the last bit.
        const float x = gap + (topLeft.x + side * 0.5f) + (side + gap) * static_cast<float>(i);
        PlaceObject(*row, prefab, {x, y, 0});
    }
    return row;
}

Row* RowsGenerator::GenerateRowParams(const RowSaveable& rowData) {
    // Tested before anything is cloned, so a refused row leaves no object behind.
    if (!std::isfinite(rowData.posy)) {
        engine::LogWarning("RowsGenerator: a saved row with a height that is not finite is skipped");
        return nullptr;
    }
    auto hold = gameObject()->scene()->HoldActivation();
    Row* row = NewRow();
    if (!row) return nullptr;
    auto& t = row->transform();
    engine::Vector3 p = t.position();
    t.SetPosition({p.x, rowData.posy, p.z});
    for (const auto& block : rowData.blocks) {
        const auto type = static_cast<RowObject::ObjectType>(block.type);
        // The kind is part of the test because pickups are saved with hp 0 too and must come back.
        if (block.hp <= 0 && type == RowObject::ObjectType::BRICK) continue;
        if (!std::isfinite(block.posx)) {
            engine::LogWarning("RowsGenerator: a saved object with an x that is not finite is skipped");
            continue;
        }
        engine::SceneObject* prefab = GetPrefab(type);
        if (!prefab) {
            // A kind within the enum is logged by name and any other number as it is: 3 gives
            // "NULL HORIZONTALBONUS", 9 gives "NULL 9".
            const bool known = block.type >= 0 && block.type <= static_cast<int>(RowObject::ObjectType::NONE);
            engine::LogWarning(std::string("NULL ") +
                               (known ? RowObject::TypeName(type) : std::to_string(block.type)));
            continue;
        }
        RowObject* ro = PlaceObject(*row, prefab, {block.posx, rowData.posy, 0});
        if (ro && type == RowObject::ObjectType::BRICK)
            if (auto* brick = ro->GetComponent<Brick>()) brick->SetLife(block.hp, block.isDouble);
    }
    return row;
}

void RowsGenerator::SpawnBounceBonusAtCenterX(float y) {
    if (!bounceBonus) {
        engine::LogError("RowsGenerator: no deflector template");
        return;
    }
    Row* row = nullptr;
    {
        auto hold = gameObject()->scene()->HoldActivation();
        row = NewRow();
        if (!row) return;
        // The row sits at the deflector's height, so a saved and restored deflector row
        // comes back where it was.
        auto& t = row->transform();
        engine::Vector3 p = t.position();
        t.SetPosition({p.x, y, p.z});
        PlaceObject(*row, bounceBonus.Get(), {0, y, 0});
    }
    // Listed here, after the hold's block has closed; the other two builders leave this to their
    // caller.
    if (rowsManager) rowsManager->rows.emplace_back(row);
}

// Empty entries take part with their weight. With coin 10, empty 20 and brick 70, a draw of 25
// passes the coin's 10 and falls below 30, so the cell stays empty. An empty table also gives
// nullptr.
engine::SceneObject* RowsGenerator::GetObjectToSpawn() const {
    std::vector<std::pair<engine::SceneObject*, std::int32_t>> items;
    items.reserve(rowObjectsAndTheirSpawnProbabilities.size());
    for (const auto& e : rowObjectsAndTheirSpawnProbabilities)
        items.emplace_back(e.rowObject.Get(), e.spawnProbability);
    return ItemPicker<engine::SceneObject*>::Pick(std::move(items));
}

// The explicit list wins over the spawn table, and an entry of the right kind without a template
// is passed over. Spawn templates are asked through DetectType, since their OnCreate never runs to
// settle objectType.
engine::SceneObject* RowsGenerator::GetPrefab(RowObject::ObjectType type) const {
    for (const auto& item : prefabs)
        if (item.type == type && item.prefab) return item.prefab.Get();
    for (const auto& e : rowObjectsAndTheirSpawnProbabilities) {
        if (!e.rowObject) continue;
        const auto* ro = e.rowObject->GetComponent<RowObject>();
        if (ro && ro->DetectType() == type) return e.rowObject.Get();
    }
    return nullptr;
}

} // namespace Zentrix::Scripts
