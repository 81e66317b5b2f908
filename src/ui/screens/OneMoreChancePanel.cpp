/*
 * Runs the continue offer as a coroutine that starts whenever the object is enabled: an optional
 * two-step fade, then a countdown that redraws once per frame. Both button handlers and the
 * expired countdown pass the decision to the controller and change nothing on the panel
 * themselves. _isCounting links the coroutine to OnDisable, which clears it to end the loop
 * quietly.
 */
#include "ui/screens/OneMoreChancePanel.h"

#include "engine/Log.h"
#include "engine/time/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/session/OneMoreChanceController.h"

#include <string>

namespace Zentrix::Scripts::GUIScripts {

void OneMoreChancePanel::OnCloned(const engine::CloneMap& map) {
    _imageCounter = map.Map(_imageCounter);
    _textCounter = map.Map(_textCounter);
    _panelGroup = map.Map(_panelGroup);
    _panelInternalGroup = map.Map(_panelInternalGroup);
    chance = map.Map(chance);
}

// Truncates and adds one, so the number ends on 1, not 0. With the defaults, 0 s gives 8 / 0.75 =
// 10.67, shown as 11, and 8 s gives 1; a last frame slightly past 8 s still truncates to 1.
int OneMoreChancePanel::CounterValue(float elapsed) const {
    return static_cast<int>((timeWait - elapsed) / timerPerCounter) + 1;
}

void OneMoreChancePanel::OnOneMoreChanceButtonClick() {
    if (chance) chance->ChanceUse();
}

void OneMoreChancePanel::OnGameOverButtonClick() {
    if (chance) chance->ChanceFail();
}

void OneMoreChancePanel::OnEnable() {
    _timer = 0;
    StartTask(_isTransition ? FadeIn() : Countdown());
}

void OneMoreChancePanel::OnDisable() {
    _isCounting = false;
}

void OneMoreChancePanel::SetGroups(float backdrop, float content, bool interactable) {
    if (_panelGroup) _panelGroup->alpha = backdrop;
    if (_panelInternalGroup) {
        _panelInternalGroup->alpha = content;
        _panelInternalGroup->interactable = interactable;
    }
}

engine::Task OneMoreChancePanel::FadeIn() {
    // The content stays non-interactable until both fades are done, so its buttons cannot answer
    // early.
    SetGroups(0, 0, false);
    if (_imageCounter) _imageCounter->fillAmount = 1;
    if (_textCounter) _textCounter->text = std::to_string(CounterValue(0));
    float timer = 0;
    while (timer <= _transition1) {
        if (_panelGroup) _panelGroup->alpha = timer / _transition1;
        co_await engine::NextFrame();
        timer += engine::Time::deltaTime();
    }
    if (_panelGroup) _panelGroup->alpha = 1;
    timer = 0;
    while (timer <= _transition2) {
        if (_panelInternalGroup) _panelInternalGroup->alpha = timer / _transition2;
        co_await engine::NextFrame();
        timer += engine::Time::deltaTime();
    }
    SetGroups(1, 1, true);
    co_await Countdown();
}

engine::Task OneMoreChancePanel::Countdown() {
    SetGroups(1, 1, true);
    _isCounting = true;
    // A reference to the member, so that elapsed() follows the running countdown.
    float& timer = _timer;
    timer = 0;
    while (timer <= timeWait && _isCounting) {
        if (_imageCounter) _imageCounter->fillAmount = 1 - timer / timeWait;
        co_await engine::NextFrame();
        timer += engine::Time::deltaTime();
        if (_textCounter) _textCounter->text = std::to_string(CounterValue(timer));
    }
    // Cleared during the wait for a frame: the panel was hidden, so the run must not be ended from
    // here.
    if (!_isCounting) co_return;
    _isCounting = false;
    engine::LogInfo("OneMoreChancePanel: the countdown ran out: OnGameOverButtonClick");
    OnGameOverButtonClick();
}

} // namespace Zentrix::Scripts::GUIScripts
