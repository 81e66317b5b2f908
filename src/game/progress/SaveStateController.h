#pragma once
// The saved running game: a record of the game after every completed turn, held as
// JSON text in memory, written to the preference store (key "save", no prefix) when
// the application goes to the background or quits, and restored once at the next
// start. The record before the last one is the one-step undo target. Persistent
// singleton; main thread only.
#include "core/SingletonMono.h"
#include "game/progress/SaveData.h"

#include <string>

namespace engine {
class PrefsStore;
}

namespace Zentrix::Scripts {

class GameManager;
class Pointer;
class RowsGenerator;
class RowsManager;
class ScoreHandler;
class ShootHandler;
class ShopHandler;

class SaveStateController : public SingletonMono<SaveStateController> {
  public:
    static constexpr const char* SAVE_KEY = "save";

    // Handed over by the scene builder, again by every game scene it builds (this
    // controller outlives the scene): the store the record goes to, and the parts of
    // the running game a record is read from and put back into. A part left out is
    // neither read nor restored; without a store nothing is kept.
    engine::PrefsStore* store = nullptr;
    engine::Ref<ScoreHandler> score;
    engine::Ref<ShootHandler> shooter;
    engine::Ref<Pointer> pointer;
    engine::Ref<RowsManager> rows;
    engine::Ref<RowsGenerator> generator;
    engine::Ref<ShopHandler> shop;
    engine::Ref<GameManager> game;

    // The JSON text of the last record; empty when there is none or it was deleted.
    std::string json;

    // Takes a record of the game as it stands (memory only).
    void ReadCurrentState();
    // The end of a completed turn: records the game and commits the store (best score,
    // coins and the running game are then durable).
    void OnTurnCompleted();
    // Stores `json` under "save" and flushes the store, when a record is held.
    void Save();
    // Deletes the stored game: `json` and the stored text. The two records in memory
    // stay, so that the first turn after a continue can be undone.
    void DeleteSave();
    // DeleteSave, and the records in memory too (a new game, going home): an undo
    // never reaches back into a game that was left.
    void ForgetGame();
    // Reads "save" into `json` and applies it; false when there is none or it is not
    // a record the game can apply (logged).
    bool Load();
    // Restores the record before the last one.
    void Undo();
    // True when an undo target is held.
    bool IsPrevStateAvailable() const { return !_prevState.data.empty(); }
    // The store holds a non-empty "save".
    bool IsSaveAvailable() const;
    // False deletes the save; either way the store is flushed.
    void SetIsSaveAvailable(bool value);

    const SaveData& currentState() const { return _currState; }

    void OnStart() override;
    void OnAppPause(bool paused) override;
    void OnAppQuit() override;

  private:
    // Puts a record into the game; the rows come back one frame later. False for a
    // record without rows.
    bool ApplyState(const SaveData& d);

    SaveData _prevState;
    SaveData _currState;
};

} // namespace Zentrix::Scripts
