/*
 * Runs the turn cycle as tasks over the shared list of rows. SpawnLoop alternates between two
 * waits: the ball container must be empty before a turn is taken and must fill again before the
 * next. A normal turn starts TranslateRowsDown beside the loop, which ends by reporting the turn
 * to the save controller. Reset stops these tasks before it clears the rows and starts a fresh
 * loop.
 */
#include "game/rows/RowsManager.h"

#include "engine/scene/SceneObject.h"
#include "game/progress/SaveStateController.h"
#include "game/progress/ScoreHandler.h"
#include "game/rows/Brick.h"
#include "game/rows/Row.h"
#include "game/rows/RowObject.h"
#include "game/rows/RowsGenerator.h"
#include "game/session/GameManager.h"
#include "game/session/PlayEvents.h"
#include "game/shooting/BallsContainer.h"

namespace Zentrix::Scripts {
bool RowsManager::InGame() const {
    return gameManager && gameManager->gameState == GameManager::GameState::game;
}

void RowsManager::OnStart() {
    // A game started before this first frame already has its loop.
    if (!IsTaskRunning(_spawnLoop)) _spawnLoop = StartTask(SpawnLoop());
}

int RowsManager::BallsInFlight() const {
    return balls ? balls->childCount() : 0;
}

engine::Task RowsManager::SpawnLoop() {
    co_await engine::NextFrame();
    for (;;) {
        while (!InGame())
            co_await engine::EndOfFrame();
        while (BallsInFlight() > 0)
            co_await engine::EndOfFrame();
        // The flag is spent on one turn: no row, score or move, then the usual wait for the next
        // volley.
        if (IsSkipGeneration) {
            IsSkipGeneration = false;
        } else if (!InGame()) {
            // The game ended while this volley flew (it was fired during the fatal row
            // move): no row and no point in gameover; the next volley's turn comes as usual.
        } else if (auto* gen = rowsGenerator.Get()) {
            if (Row* row = gen->GenerateRow()) rows.emplace_back(row);
            PlayEvents::onRowCreated.Invoke();
            StartTask(TranslateRowsDown());
            if (auto* scores = score.Get()) scores->SetScore(ScoreHandler::SaturatingAdd(scores->score(), 1));
            RefreshBrickColors();
        }
        // Without this wait an empty container would send the loop straight round, adding rows
        // without yielding a frame.
        while (BallsInFlight() == 0)
            co_await engine::EndOfFrame();
    }
}

engine::Task RowsManager::TranslateRowsDown() {
    isScrollingRows = true;
    auto current = rows;
    for (auto& r : current)
        if (r) StartTask(r->MoveDown());
    // The newest live row stands for them all; an empty list counts as at rest.
    auto newestMoving = [this] {
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            if (*it) return (*it)->isScrollingDown;
        return false;
    };
    while (newestMoving())
        co_await engine::EndOfFrame();
    isScrollingRows = false;
    // A brick reaching the bottom during the move ends the game and deletes the save, so that turn
    // is not recorded.
    if (InGame())
        if (auto* saved = save.Get()) saved->OnTurnCompleted();
}

void RowsManager::Reset() {
    StopAllTasks();
    isScrollingRows = false;
    if (auto* saved = save.Get()) saved->ForgetGame();
    DestroyAllRows();
    _spawnLoop = StartTask(SpawnLoop());
}

void RowsManager::DestroyFirstRow() {
    for (int i = 0; i < 2; ++i) {
        // Destroyed rows can linger as null refs; dropping them first makes each pass act on a
        // live row.
        while (!rows.empty() && !rows.front())
            rows.erase(rows.begin());
        if (rows.empty()) return;
        rows.front()->DestroyThisRow();
    }
}

void RowsManager::DestroyAllRows() {
    auto copy = rows;
    for (auto& r : copy)
        if (r) r->DestroyThisRow();
    rows.clear();
}

void RowsManager::RefreshBrickColors() {
    for (auto& r : rows) {
        if (!r) continue;
        for (auto& o : r->rowObjects)
            if (o && o->objectType == RowObject::ObjectType::BRICK)
                if (auto* brick = o->GetComponent<Brick>()) brick->SetColorBasedOnLife();
    }
}

} // namespace Zentrix::Scripts
