/*
 * Decides when the undo button is visible and routes the pause key and the screen's buttons to the
 * GUI manager. A delayed poll waits for the remote values and fills isButtonUndoAllowed; _Refresh
 * combines that flag with the live game state, at first on request and then on each frame. Undo
 * itself runs in two steps, the video and then its callback.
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
// Calls SetActive only on a change, since _Refresh runs every frame.
void SetShown(const engine::Ref<engine::ui::Button>& button, bool shown) {
    if (button && button->gameObject()->activeSelf() != shown) button->gameObject()->SetActive(shown);
}

bool IsPlaying() {
    return GameManager::instance && GameManager::instance->gameState == GameManager::GameState::game;
}
} // namespace

void InGameGUI::OnCloned(const engine::CloneMap& map) {
    _btnUndo = map.Map(_btnUndo);
}

void InGameGUI::OnStart() {
    // With the flag at its default false, this hides the button until the remote values are read.
    _Refresh();
    SetButtonUndo();
}

void InGameGUI::OnFrame() {
    timer += engine::Time::deltaTime();
    // The timer is not reset, so once it passes 0.3 s every later frame refreshes.
    if (timer > REFRESH_AFTER) _Refresh();
    if (engine::Input::GetKeyDown(engine::Key::p)) OnPauseKey();
}

void InGameGUI::OnPauseKey() {
    auto* gui = GUIManager::instance;
    if (!gui || !gui->pauseGUI) return;
    // Tested before the play state, so the key can close an open pause screen in any state.
    if (gui->pauseGUI->isOpen()) {
        gui->HidePauseGUI();
        return;
    }
    // Only during play, and not over the tutorial (which has its own button).
    const bool tutorialOpen = gui->tutorialGUI && gui->tutorialGUI->isOpen();
    if (IsPlaying() && !tutorialOpen) OnPauseButtonClick();
}

// Each unsuccessful look schedules exactly one more, and a successful one schedules none, so the
// polling ends by itself.
void InGameGUI::SetButtonUndo() {
    auto* remote = IRemoteValues::Current();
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

// Each condition can only turn show from true to false. The ad manager and the save controller are
// asked last, and only if all earlier conditions held; a missing one of these two hides the
// button.
void InGameGUI::_Refresh() {
    bool show = isButtonUndoAllowed;
    show = show && !(ShootHandler::instance && ShootHandler::instance->isShooting);
    show = show && !(GameManager::instance && GameManager::instance->IsWaitShootingEnd());
    show = show && IsPlaying();
    if (show) {
        auto* ads = IAdnetworksManager::Current();
        show = ads && ads->RewardedVideoLoaded("");
    }
    if (show) {
        auto* save = SaveStateController::instance();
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

// The refresh after the undo updates the button at once, as a previous state may no longer be
// available.
void InGameGUI::_UndoHandler(bool isRewarded) {
    if (!isRewarded) {
        engine::LogInfo("###Can't undo - no reward");
        return;
    }
    if (auto* save = SaveStateController::instance()) save->Undo();
    _Refresh();
}

void InGameGUI::OnPauseButtonClick() {
    if (GUIManager::instance) GUIManager::instance->ShowPauseGUI();
}

void InGameGUI::OnTutorialButtonClick() {
    if (GUIManager::instance && GUIManager::instance->tutorialGUI)
        GUIManager::instance->tutorialGUI->Activate();
}

} // namespace Zentrix::Scripts::GUIScripts
