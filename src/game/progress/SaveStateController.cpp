#include "game/progress/SaveStateController.h"

#include "ads/IAdnetworksManager.h"
#include "core/Coroutines.h"
#include "engine/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "game/progress/ScoreHandler.h"
#include "game/progress/ShopHandler.h"
#include "game/rows/Row.h"
#include "game/rows/RowsGenerator.h"
#include "game/rows/RowsManager.h"
#include "game/session/GameBounds.h"
#include "game/session/GameManager.h"
#include "game/session/PlayEvents.h"
#include "game/shooting/Pointer.h"
#include "game/shooting/ShootHandler.h"

namespace Zentrix::Scripts {
namespace {
void LogNotApplied(const std::string& reason) {
    engine::LogWarning("SaveStateController: the saved game is not applied (" + reason + ")");
}
} // namespace

void SaveStateController::ReadCurrentState() {
    _prevState = std::move(_currState);
    _currState = SaveData{};
    SaveData& d = _currState;
    if (score) {
        d.score = score->score();
        d.coins = score->specialPoints();
    }
    if (shooter) d.balls = shooter->ammos;
    if (pointer) d.pointerPosX = pointer->transform().position().x;
    if (rows)
        for (auto& row : rows->rows)
            if (row) d.data.push_back(row->GetSaveData());
    json = d.ToJson();
}

void SaveStateController::OnTurnCompleted() {
    // Committed at once: a crash or a kill loses at most the turn being played.
    ReadCurrentState();
    Save();
}

void SaveStateController::Save() {
    if (json.empty() || !store) return;
    store->SetString(SAVE_KEY, json);
    store->Save();
}

void SaveStateController::DeleteSave() {
    json.clear();
    if (!store) return;
    store->DeleteKey(SAVE_KEY);
    store->Save();
}

void SaveStateController::ForgetGame() {
    DeleteSave();
    // With both states emptied, Undo finds no rows and ApplyState refuses it, so a finished game
    // cannot return.
    _currState = SaveData{};
    _prevState = SaveData{};
}

bool SaveStateController::IsSaveAvailable() const {
    return store && store->HasKey(SAVE_KEY) && !store->GetString(SAVE_KEY, "").empty();
}

void SaveStateController::SetIsSaveAvailable(bool value) {
    if (!value) DeleteSave();
    if (store) store->Save();
}

bool SaveStateController::Load() {
    json = store ? store->GetString(SAVE_KEY, "") : "";
    if (json.empty()) return false;
    std::string error;
    std::vector<std::string> repairs;
    auto d = SaveData::FromJson(json, &error, &repairs);
    if (!d) {
        LogNotApplied(error);
        return false;
    }
    for (const std::string& repair : repairs)
        engine::LogWarning("SaveStateController: the saved game is read leniently: " + repair);
    return ApplyState(*d);
}

void SaveStateController::OnStart() {
    if (!IsSaveAvailable()) return;
    // A record that cannot be applied leaves the main menu up; the next game replaces it.
    std::string error;
    auto peek = SaveData::FromJson(store->GetString(SAVE_KEY, ""), &error);
    if (!peek || peek->data.empty()) {
        LogNotApplied(peek ? "no rows" : error);
        return;
    }
    if (auto* ads = IAdnetworksManager::Current()) ads->ShowBanner("", "", false);
    PlayEvents::onSavedGameRestoring.Invoke();
    if (shop) shop->ReApplySkin();
    engine::Time::SetTimeScale(1);
    if (Load()) {
        if (game) game->gameState = GameManager::GameState::game;
        if (rows) rows->IsSkipGeneration = true;
    }
}

bool SaveStateController::ApplyState(const SaveData& d) {
    if (d.data.empty()) return false;
    if (shooter) shooter->ammos = d.balls;
    if (score) {
        score->SetScore(d.score);
        score->SetSpecialPoints(d.coins);
    }
    if (pointer) {
        auto& t = pointer->transform();
        engine::Vector3 p = t.position();
        // The launch point stays on the field whatever the record says.
        t.SetPosition({GameBounds::ClampX(d.pointerPosX), p.y, p.z});
    }
    if (rows) rows->DestroyAllRows();
    engine::Ref<SaveStateController> self(this);
    Coroutines::ActionDelayed([self, saved = d.data] {
        if (!self) return;
        // The parts of the scene that is there one frame later.
        RowsManager* rm = self->rows.Get();
        RowsGenerator* gen = self->generator.Get();
        if (!rm || !gen) return;
        std::vector<engine::Ref<Row>> rebuilt;
        rebuilt.reserve(saved.size());
        for (const auto& r : saved) {
            Row* row = gen->GenerateRowParams(r);
            if (!row) continue;
            // A row whose objects were all gone (bricks falling away when the record
            // was taken) would stay empty for ever and count as one of the lowest rows.
            if (row->rowObjects.empty()) {
                row->gameObject()->scene()->Destroy(row->gameObject());
                continue;
            }
            rebuilt.emplace_back(row);
        }
        rm->rows = std::move(rebuilt);
        self->ReadCurrentState();
        self->Save(); // an undo paid for with a video is kept at once
    });
    return true;
}

void SaveStateController::Undo() {
    // After turns 1 and 2 the previous state is that of turn 1, so the game returns there. The
    // move and the resets use up the history, which allows one step back.
    SaveData d = std::move(_prevState);
    _prevState = SaveData{};
    _currState = SaveData{};
    ApplyState(d);
}

void SaveStateController::OnAppPause(bool paused) {
    // Writes the text cached at the last completed turn or load; a turn in progress is not
    // captured.
    if (paused) Save();
}

void SaveStateController::OnAppQuit() {
    SingletonMono::OnAppQuit();
    // Closing the window is the desktop's way of an app being sent away for good.
    Save();
}

} // namespace Zentrix::Scripts
