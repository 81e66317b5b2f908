/*
 * Puts a panel in front of a full-screen ad until the ad can take over. Show stores the unit and
 * callbacks and starts the Showing task, which runs the countdown and then polls the unit every
 * frame. HideNow is the shared way out: it clears the state, stops the task and restores the time
 * scale through SetState. OnFrame works outside the task and closes a panel that stays up too
 * long.
 */
#include "ads/LoadingScreenPopup.h"

#include "ads/AdUnit.h"
#include "analytics/FirebaseRemoteConfigController.h"
#include "engine/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

// Yields _timing when the flag is off or both keys are empty, and passes it as the default of the
// remote lookup.
float AdsLoadingScreenRemoteTiming::timing() const {
    if (!_isRemote) return _timing;
    const std::string& key = _keyRemote.empty() ? RemoteKeyDefault : _keyRemote;
    if (key.empty()) return _timing;
    return FirebaseRemoteConfigController::GetValue<float>(key, _timing);
}

// In the default rounding mode the preset 2.5 gives 2, and 3.5 gives 4.
int AdsLoadingScreenTimings::startingCount() const {
    return static_cast<int>(std::nearbyint(_startingCount.timing()));
}

void LoadingScreenPopup::AwakeSingleton() {
    if (_panel) _panel->SetActive(false);
}

void LoadingScreenPopup::OnDestroy() {
    SingletonMono::OnDestroy();
    if (_isShowing || State()) HideNow();
}

void LoadingScreenPopup::OnCloned(const engine::CloneMap& map) {
    _panel = map.Map(_panel);
    _textCountdown = map.Map(_textCountdown);
    _counterPanel = map.Map(_counterPanel);
}

const AdsLoadingScreenTimings& LoadingScreenPopup::activeTimings() const {
    return _timingsCurrent ? *_timingsCurrent : _timings;
}

void LoadingScreenPopup::SetTimings(const AdsLoadingScreenTimings* timings) {
    if (timings)
        _timingsCurrent = *timings;
    else
        _timingsCurrent.reset();
}

// While isSetLegacy is true, timings stored by SetTimings change neither the countdown's length
// nor its start.
float LoadingScreenPopup::countdownLength() const {
    return isSetLegacy ? _timeAdsBreakCounting : activeTimings().timeToShow();
}

int LoadingScreenPopup::countdownStart() const {
    return isSetLegacy ? _adsBreakCountingTicks + 1 : activeTimings().startingCount();
}

bool LoadingScreenPopup::State() const {
    return _panel && _panel->activeSelf();
}

void LoadingScreenPopup::SetState(bool visible) {
    if (!_panel) return;
    const bool was = _panel->activeSelf();
    _panel->SetActive(visible);
    // Only a real change counts: a repeated SetState(true) would otherwise save the stopped scale
    // 0, and hiding would then restore 0.
    if (visible && !was) {
        timeEnabled = engine::Time::realtimeSinceStartup();
        if (_isTimeStop) {
            _timescale = engine::Time::timeScale();
            engine::Time::SetTimeScale(0);
        }
    } else if (!visible && was && _isTimeStop) {
        engine::Time::SetTimeScale(_timescale);
    }
}

float LoadingScreenPopup::TimeSinceShowed() const {
    return engine::Time::realtimeSinceStartup() - timeEnabled;
}

void LoadingScreenPopup::Show(std::shared_ptr<AdNetworks::AdUnit> unit, std::function<void()> onShow,
                              std::function<void()> onFail) {
    _adUnit = unit;
    _actionOnShow = std::move(onShow);
    _onFail = std::move(onFail);
    // A task that is still polling reads these members on each pass, so it picks up the new unit
    // and callbacks.
    if (_isShowing) {
        timer = 0;
        return;
    }
    _decided = false;
    _task = StartTask(Showing(isAdsBreak ? countdownLength() : 0.001f));
}

engine::Task LoadingScreenPopup::Showing(float preShow) {
    SetState(true);
    _isShowing = true;
    co_await engine::NextFrame();
    timer = 0;
    // With the legacy defaults, 3 ticks make countdownStart() 4 and start 5. Over 2.5 s the floor
    // gives 5 on the first pass, 2 at 1.25 s and 0 in the last half second.
    const float start = static_cast<float>(countdownStart() + 1);
    while (_isShowing && timer < preShow) {
        if (isAdsBreak) {
            _countdownValue = static_cast<int>(std::floor(start + (0 - start) * (timer / preShow)));
            if (_textCountdown) _textCountdown->text = std::to_string(_countdownValue);
        }
        co_await engine::NextFrame();
        timer += engine::Time::unscaledDeltaTime();
    }
    _countdownValue = 0;
    if (!_isShowing) co_return;
    if (_textCountdown) _textCountdown->text.clear();
    timer = 0;
    while (_isShowing && timer < _timeToShow) {
        auto unit = _adUnit.lock();
        if (unit && unit->loadStatus() == AdNetworks::AdUnit::LoadStatus::loaded) {
            engine::LogInfo("###Spinner: Show Action!");
            // Moved to a local first because the action may end in HideNow, which clears the
            // member while the function would still be running.
            auto onShow = std::move(_actionOnShow);
            _actionOnShow = nullptr;
            _onFail = nullptr;
            _decided = true;
            // The panel stays up until the unit's close or failure hides it.
            if (onShow) onShow();
            co_return;
        }
        // Releases the shared pointer before suspending, so the waiting task does not keep the
        // unit alive between frames.
        unit.reset();
        co_await engine::NextFrame();
        timer += engine::Time::unscaledDeltaTime();
    }
    if (!_isShowing) co_return;
    engine::LogInfo("###Spinner: FAIL Action!");
    // Taken out before HideNow, which clears _onFail.
    auto onFail = std::move(_onFail);
    HideNow();
    if (onFail) onFail();
}

void LoadingScreenPopup::Hide() {
    if (!_isShowing && !State()) return;
    engine::LogInfo("##### HIDE");
    HideNow();
}

void LoadingScreenPopup::HideNow() {
    _decided = false;
    _adUnit.reset();
    _actionOnShow = nullptr;
    _onFail = nullptr;
    _isShowing = false;
    _countdownValue = 0;
    timer = 5;
    if (_task) StopTask(_task);
    _task = 0;
    SetState(false);
}

void LoadingScreenPopup::OnFrame() {
    if (!State()) return;
    // With the defaults the limit is max(4, 2.5) + 0.2 = 4.2 real seconds since the panel
    // appeared.
    if (TimeSinceShowed() <= std::max(_timeToShow, countdownLength()) + 0.2f) return;
    // A popup left up. When it never reached its decision the unit hears that the
    // ad was not shown, so that nobody waits for it.
    auto onFail = _isShowing && !_decided ? std::move(_onFail) : std::function<void()>();
    HideNow();
    if (onFail) {
        engine::LogInfo("###Spinner: FAIL Action!");
        onFail();
    }
}
