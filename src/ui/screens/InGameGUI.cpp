/*
 * Decides when the undo button is on view and routes the pause, tutorial and undo actions.
 * SetButtonUndo polls until the remote values are in and stores the switch in isButtonUndoAllowed;
 * _Refresh combines that with the state of the game, the shooter, the advertisements and the
 * saves. Undo leads through a rewarded video to _UndoHandler, which restores the turn and
 * refreshes the button.
 */
#include "ui/screens/InGameGUI.h"

#include "ads/IAdnetworksManager.h"
#include "analytics/IRemoteValues.h"
#include "core/Coroutines.h"
#include "engine/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "game/progress/SaveStateController.h"
#include "game/session/GameManager.h"
#include "game/shooting/ShootHandler.h"
#include "ui/GUIManager.h"
#include "ui/TutorialGUI.h"
#include "ui/screens/PauseGUI.h"

namespace Zentrix::Scripts::GUIScripts {

namespace {
void SetShown(const engine::Ref<engine::ui::Button>& button, bool shown) {
    // _Refresh comes here on nearly every frame, so SetActive is called only when the state really
    // changes.
    if (button && button->gameObject()->activeSelf() != shown) button->gameObject()->SetActive(shown);
}
} // namespace

bool InGameGUI::IsPlaying() const {
    return game && game->gameState == GameManager::GameState::game;
}

void InGameGUI::OnCloned(const engine::CloneMap& map) {
    _btnUndo = map.Map(_btnUndo);
    gui = map.Map(gui);
    game = map.Map(game);
    shooter = map.Map(shooter);
    save = map.Map(save);
}

void InGameGUI::OnStart() {
    _Refresh();
    SetButtonUndo();
}

void InGameGUI::OnFrame() {
    timer += engine::Time::deltaTime();
    // The timer is not reset here, so once it has passed 0.3 s this holds on every later frame.
    if (timer > REFRESH_AFTER) _Refresh();
    if (engine::Input::GetKeyDown(engine::Key::p)) OnPauseKey();
}

void InGameGUI::OnPauseKey() {
    if (!gui || !gui->pauseGUI) return;
    // Closing is tested before IsPlaying, so the key can close the pause screen whatever state the
    // game is in.
    if (gui->pauseGUI->isOpen()) {
        gui->HidePauseGUI();
        return;
    }
    // Only during play, and not over the tutorial (which has its own button).
    const bool tutorialOpen = gui->tutorialGUI && gui->tutorialGUI->isOpen();
    if (IsPlaying() && !tutorialOpen) OnPauseButtonClick();
}

void InGameGUI::SetButtonUndo() {
    auto* remote = IRemoteValues::Current();
    // Each look that finds no values schedules one more, and the chain ends with the first look
    // that finds them.
    if (remote && remote->isUpdated()) {
        isButtonUndoAllowed = remote->GetBool(KEY_SHOW_UNDO_BUTTON, false);
        _Refresh();
        return;
    }
    // The poll runs on the persistent host; it ends with this screen.
    Coroutines::ActionDelayed(
        [self = engine::Ref<InGameGUI>(this)] {
            if (self) self->SetButtonUndo();
        },
        REMOTE_POLL_SECONDS);
}

void InGameGUI::_Refresh() {
    bool show = isButtonUndoAllowed;
    // A missing shooter does not block the button, but a missing game does, through IsPlaying
    // below.
    show = show && !(shooter && shooter->isShooting);
    show = show && !(game && game->IsWaitShootingEnd());
    show = show && IsPlaying();
    // The advertisements, and after them the saves, are asked only when the earlier tests have
    // passed.
    if (show) {
        auto* ads = IAdnetworksManager::Current();
        show = ads && ads->RewardedVideoLoaded("");
    }
    if (show) {
        show = save && save->IsPrevStateAvailable();
    }
    SetShown(_btnUndo, show);
}

void InGameGUI::Undo() {
    auto* ads = IAdnetworksManager::Current();
    if (!ads) return;
    ads->ShowRewardedVideo(
        [self = engine::Ref<InGameGUI>(this)](bool isRewarded) {
            if (self) self->_UndoHandler(isRewarded);
        },
        "", false, "", nullptr);
}

void InGameGUI::_UndoHandler(bool isRewarded) {
    if (!isRewarded) {
        engine::LogInfo("###Can't undo - no reward");
        return;
    }
    if (save) save->Undo();
    // Undoing can change whether another previous turn is held, so the button is judged again at
    // once.
    _Refresh();
}

void InGameGUI::OnPauseButtonClick() {
    if (gui) gui->ShowPauseGUI();
}

void InGameGUI::OnTutorialButtonClick() {
    if (gui && gui->tutorialGUI) gui->tutorialGUI->Activate();
}

} // namespace Zentrix::Scripts::GUIScripts
