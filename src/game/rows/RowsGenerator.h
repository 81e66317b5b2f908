#pragma once
// Builds rows of square cells across the playfield: a new row per volley (one +1 in
// a random column, the other columns drawn from the weighted spawn table), a row
// rebuilt from the saved game, and a one-object deflector row for a stuck ball.
// One per scene; the playfield bounds must exist when it is created. Main thread only.
#include "core/SceneInstance.h"
#include "engine/Math.h"
#include "game/progress/SaveData.h"
#include "game/rows/RowObject.h"

#include <cstdint>
#include <vector>

namespace engine {
class SceneObject;
}

namespace Zentrix::Scripts {

class GameBounds;
class RowsManager;

class Row;

class RowsGenerator : public SceneInstance<RowsGenerator> {
  public:
    // Handed over by the scene builder: the walls the rows span, and the manager that
    // keeps the rows made here.
    engine::Ref<GameBounds> bounds;
    engine::Ref<RowsManager> rowsManager;
    struct RowObjectAndItsSpawnProbability {
        // Row-object template; empty leaves the cell empty.
        engine::Ref<engine::SceneObject> rowObject;
        std::int32_t spawnProbability = 0;
    };
    struct ObjectDictItem {
        RowObject::ObjectType type = RowObject::ObjectType::NONE;
        engine::Ref<engine::SceneObject> prefab;
    };

    std::int32_t numberOfBrickPerRow = 7;
    float spaceBetweenEachBrick = 0.05f;
    // Scale of every row object, computed on creation.
    engine::Vector2 calculatedBrickScale{1, 1};
    // Templates (scene-configured).
    engine::Ref<engine::SceneObject> plusBonus;
    std::vector<RowObjectAndItsSpawnProbability> rowObjectsAndTheirSpawnProbabilities;
    engine::Ref<engine::SceneObject> rowPrefab;
    engine::Ref<engine::SceneObject> brickPrefab;
    engine::Ref<engine::SceneObject> bounceBonus;
    std::vector<ObjectDictItem> prefabs;

    // A new row under the generator, not yet in RowsManager's list; its bricks take
    // their life from the score before their first frame.
    Row* GenerateRow();
    // The saved row rebuilt (not added to RowsManager's list). Fallen bricks (hp <= 0)
    // and objects whose x is not finite are skipped; kinds without a template are
    // skipped with a "NULL <kind>" log line. nullptr when posy is not finite.
    Row* GenerateRowParams(const RowSaveable& rowData);
    // A deflector at (0, y) in a row of its own, appended to RowsManager's list.
    void SpawnBounceBonusAtCenterX(float y);
    // (inner width - gap * (columns + 1)) / columns.
    float brickSideSize() const;
    // A weighted draw from the spawn table; empty means "leave the cell empty".
    engine::SceneObject* GetObjectToSpawn() const;

    void OnCreate() override;

  private:
    engine::SceneObject* GetPrefab(RowObject::ObjectType type) const;
    engine::Vector2 CalculateBrickScaleBasedOnNumberOfBricksPerRow() const;
    Row* NewRow();
    RowObject* PlaceObject(Row& row, const engine::SceneObject* prefab, engine::Vector3 position);
};

} // namespace Zentrix::Scripts
