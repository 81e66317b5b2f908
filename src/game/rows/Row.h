#pragma once
// One row of the playfield: its objects (also its children, so they move with it),
// its one-step move down, the removal of used pickups when it moves, and its own
// removal once its last object is gone. Main thread only.
#include "engine/scene/Component.h"
#include "game/progress/SaveData.h"

#include <vector>

namespace Zentrix::Scripts {

class RowsGenerator;
class RowsManager;

class RowObject;

class Row : public engine::ComponentT<Row> {
  public:
    std::vector<engine::Ref<RowObject>> rowObjects;
    // Handed over by the scene builder to the template: the generator whose cell size
    // a move down spans, and the manager whose list the row leaves when destroyed.
    engine::Ref<RowsGenerator> rowsGenerator;
    engine::Ref<RowsManager> rowsManager;
    // World units per second of game time.
    float moveDownVelocity = 1.5f;
    bool isScrollingDown = false;

    // The move one cell plus one gap down; RowsManager owns the task.
    engine::Task MoveDown();
    // Leaves RowsManager's list and destroys the row with all its objects.
    void DestroyThisRow();
    // Removes the objects flagged hasToBeDestroyedAtNextRowMoveDown.
    void DestroyObjectThatNeedToBeDestroyedAtRowMoveDown();
    bool ContainsBrick() const;
    // One block per entry of rowObjects (all-zero for an object that is gone) and the row's y.
    RowSaveable GetSaveData() const;

    void OnCreate() override;
    void OnCloned(const engine::CloneMap& map) override;

  private:
    engine::Task CheckIfEmpty();
};

} // namespace Zentrix::Scripts
