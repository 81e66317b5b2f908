#pragma once
// The turn structure: the live rows (oldest first) and the spawn loop that, whenever
// a game is on and no ball is in flight, adds a row at the top, raises the score,
// moves every row one cell down and then has the game recorded for saving. One per
// scene; main thread only.
#include "core/SceneInstance.h"

#include <vector>

namespace Zentrix::Scripts {

class BallsContainer;
class GameManager;
class RowsGenerator;
class SaveStateController;
class ScoreHandler;

class Row;

class RowsManager : public SceneInstance<RowsManager> {
  public:
    // Live rows in creation order: index 0 is the oldest and lowest.
    std::vector<engine::Ref<Row>> rows;
    // Handed over by the scene builder: the game (rows come in play only), the
    // container of the balls in flight (a turn ends when it is empty), the generator,
    // the score a new row raises, and the saved game a turn's end commits.
    engine::Ref<GameManager> gameManager;
    engine::Ref<BallsContainer> balls;
    engine::Ref<RowsGenerator> rowsGenerator;
    engine::Ref<ScoreHandler> score;
    engine::Ref<SaveStateController> save;
    // Declared; the rows move at their own speed.
    float moveDownVelocity = 1.5f;
    bool isScrollingRows = false;
    // Set by the saved-game restore: the next spawn check creates no row.
    bool IsSkipGeneration = false;

    // Stops row movement and the spawn loop, deletes the saved game, destroys all rows
    // and starts the spawn loop anew (game reset).
    void Reset();
    // Destroys the oldest row and then the oldest remaining one (the continue path).
    void DestroyFirstRow();
    void DestroyAllRows();
    // Recolours every brick for the current score.
    void RefreshBrickColors();

    void OnStart() override;

  private:
    engine::Task SpawnLoop();
    engine::Task TranslateRowsDown();
    bool InGame() const;
    int BallsInFlight() const;

    engine::TaskHandle _spawnLoop = 0;
};

} // namespace Zentrix::Scripts
