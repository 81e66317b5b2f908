/*
 * Decides when to ask for a store review and passes the request on to the store. ShowReviewCheck
 * is the gate: it counts the event when asked, stops if the stored flag says a prompt was already
 * made, and then needs both the player's share and isDialogReady before ShowReviewNow runs.
 * OnStart must come first, since it registers the remote defaults and sets the earliest time; the
 * first remote update recomputes that time. The counter lives in memory or in the preference
 * store, depending on _isSaveEventCountingBetweenSessions.
 */
#include "prompts/RateUsPopupController.h"

#include "analytics/FirebaseRemoteConfigController.h"
#include "analytics/IRemoteValues.h"
#include "engine/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/sdk/remoteconfig/RemoteConfig.h"
#include "engine/sdk/review/StoreReview.h"

#include <chrono>
#include <random>

namespace {
IReviewPrompt* g_currentReviewPrompt = nullptr;

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

// "2026-12-24 08:15:14 UTC".
std::string UtcText(DateTime time) {
    return engine::sdk::FormatConfigTime(std::chrono::floor<std::chrono::seconds>(time.ToSystemClock()));
}

engine::PrefsStore& Store() {
    return engine::PrefsStore::Current();
}
} // namespace

IReviewPrompt* IReviewPrompt::Current() {
    if (g_currentReviewPrompt) return g_currentReviewPrompt;
    return RateUsPopupController::instance();
}

void IReviewPrompt::SetCurrent(IReviewPrompt* prompt) {
    g_currentReviewPrompt = prompt;
}

// The event count, the times and the remote subscription are left out: a copied handle would refer
// to the original's subscription.
RateUsPopupController::RateUsPopupController(const RateUsPopupController& other)
    : SingletonMono<RateUsPopupController>(other), IReviewPrompt(other),
      _showAfterEventCounted(other._showAfterEventCounted),
      _secondsToNextShowing(other._secondsToNextShowing),
      _isSaveEventCountingBetweenSessions(other._isSaveEventCountingBetweenSessions),
      _isTriggerOnStart(other._isTriggerOnStart), _isDebug(other._isDebug), _isLog(other._isLog) {}

void RateUsPopupController::Log(const std::string& text) {
    if (_isLog) engine::LogInfo(LOG_PREFIX + text);
}

int RateUsPopupController::showAfterEventsCounted() {
    return RemoteInt(FB_SHOW_AFTER_EVENTS_COUNTED, 0);
}

int RateUsPopupController::showAfterSeconds() {
    return RemoteInt(FB_SHOW_AFTER_TIME_SECONDS, 0);
}

int RateUsPopupController::userRateUsPercent() {
    // A stored draw wins even in debug mode. Without one, debug mode returns 0, which any remote
    // percentage from 0 up satisfies, and stores nothing, so a real draw can still happen later.
    if (Store().HasKey(USER_RATEUS_POPUP_PERCENT_KEY)) return Store().GetInt(USER_RATEUS_POPUP_PERCENT_KEY);
    if (_isDebug) return 0;
    std::random_device device;
    const int percent = std::uniform_int_distribution<int>(1, 99)(device);
    Store().SetInt(USER_RATEUS_POPUP_PERCENT_KEY, percent);
    Log("User RateUs percent is " + std::to_string(percent));
    return percent;
}

int RateUsPopupController::EventsCounter() {
    // With saving on, the store is the source and memory is refreshed on every read; otherwise the
    // count starts at 0 with each controller.
    if (_isSaveEventCountingBetweenSessions) _eventsCounter = Store().GetInt(EVENTS_COUNTER_KEY, 0);
    return _eventsCounter;
}

void RateUsPopupController::SetEventsCounter(int count) {
    _eventsCounter = count;
    if (_isSaveEventCountingBetweenSessions) Store().SetInt(EVENTS_COUNTER_KEY, count);
    Log("Set " + std::to_string(count) + " events");
}

void RateUsPopupController::AddEventCounter() {
    const int count = EventsCounter() + 1;
    _eventsCounter = count;
    if (_isSaveEventCountingBetweenSessions) Store().SetInt(EVENTS_COUNTER_KEY, count);
    Log("counted " + std::to_string(count) + " events");
}

bool RateUsPopupController::isAllowedShowByTime() {
    return DateTime::UtcNow() > nextTimeShow;
}

bool RateUsPopupController::isEnabledByExperiment() {
    const int percent = RemoteInt(FB_USER_SHOW_PERCENTAGE, 0);
    Log("firebase percent is " + std::to_string(percent));
    // The draw lies in 1 to 99: a player who drew 40 is included at 40 percent and left out at 39;
    // 0 includes nobody with a draw and 100 everybody.
    return percent >= userRateUsPercent();
}

bool RateUsPopupController::isDialogReady() {
    const bool byTime = isAllowedShowByTime();
    const int count = EventsCounter(), required = showAfterEventsCounted();
    // With 3 required, counts 0 to 2 are not enough and the third event is; with 0 required only
    // the time matters.
    const bool ready = byTime && count >= required;
    if (ready)
        Log("Dialog ready! (" + std::to_string(count) + "/" + std::to_string(required));
    else
        Log(std::string("Dialog not ready. Time: ") + TrueFalse(byTime) +
            " (now: " + UtcText(DateTime::UtcNow()) + " next show: " + UtcText(nextTimeShow) + "delay " +
            std::to_string(showAfterSeconds()) + "  events: " + std::to_string(count) + "/" +
            std::to_string(_showAfterEventCounted));
    return ready;
}

void RateUsPopupController::OnStart() {
    _timeStart = DateTime::UtcNow();
    Log(" Set Fbase Dafaults...");
    if (IRemoteValues* values = IRemoteValues::Current()) {
        values->AddDefault(FB_USER_SHOW_PERCENTAGE, "100");
        values->AddDefault(FB_SHOW_AFTER_EVENTS_COUNTED, std::to_string(_showAfterEventCounted));
        values->AddDefault(FB_SHOW_AFTER_TIME_SECONDS, std::to_string(_secondsToNextShowing));
    }
    nextTimeShow = DateTime::UtcNow().AddSeconds(showAfterSeconds());
    Log("Next show allowed at: " + UtcText(nextTimeShow));
    if (auto* remote = FirebaseRemoteConfigController::instanceIfAny()) {
        // Keeping a share of the list lets OnDestroy unsubscribe even if the remote controller has
        // gone first.
        _remoteEvent = remote->onUpdated.Share();
        _remoteHandle = _remoteEvent->Subscribe([this] { OnRemoteUpdated(); });
    }
    _timeStart = DateTime::UtcNow();
    if (_isTriggerOnStart && !_isTriggeredOnStart) {
        _isTriggeredOnStart = true;
        StartTask(TriggerOnStart());
    }
}

void RateUsPopupController::OnDestroy() {
    // The subscribed lambda holds this, so it must be off the list before the object dies.
    if (_remoteEvent) _remoteEvent->Unsubscribe(_remoteHandle);
    _remoteEvent.reset();
    SingletonMono::OnDestroy();
}

void RateUsPopupController::OnRemoteUpdated() {
    Log("OnFbaseUpdated");
    if (_remoteEvent) _remoteEvent->Unsubscribe(_remoteHandle);
    _remoteEvent.reset();
    const int seconds = showAfterSeconds();
    // Counted from the start, not from now: started at 08:15:00 with a delay of 60, the time is
    // 08:16:00 even if the values arrive at 08:15:10.
    nextTimeShow = _timeStart.AddSeconds(seconds);
    Log("Set NextTimeShow " + UtcText(nextTimeShow) + " |  delay " + std::to_string(seconds));
}

engine::Task RateUsPopupController::TriggerOnStart() {
    Log("Trigger OnStart after 3s...");
    co_await engine::WaitReal(3.0);
    Log("Trigger OnStart now.");
    ShowReviewCheck(true, 0);
}

engine::Task RateUsPopupController::ShowAfter(float delay) {
    co_await engine::Wait(delay);
    // The conditions were checked before the wait and are not checked again.
    ShowReviewNow();
}

void RateUsPopupController::ShowReviewCheck(bool isAddEvent, float delay) {
    // Counted before the tests, so events add up even when no prompt follows.
    if (isAddEvent) AddEventCounter();
    if (Store().GetInt(ALREADY_RATED_KEY, 0) == 1) {
        Log("Already rated");
        return;
    }
    // Evaluated for the log even when _isLog is off; outside debug mode this may already draw and
    // store the player's percentage.
    Log(std::string(TrueFalse(isEnabledByExperiment())) + " " + TrueFalse(isDialogReady()));
    if (!isEnabledByExperiment() || !isDialogReady()) return;
    if (delay <= 0.0001f)
        ShowReviewNow();
    else
        StartTask(ShowAfter(delay));
}

void RateUsPopupController::ShowReviewNow() {
    onDialogShow.Invoke();
    nextTimeShow = DateTime::UtcNow().AddSeconds(showAfterSeconds());
    Log("Next show allowed at: " + UtcText(nextTimeShow));
    // Records that a prompt was made, not that the player rated: an error in the store's review
    // flow does not undo it.
    Store().SetInt(ALREADY_RATED_KEY, 1);
    // Asked for good: the flag is on disk before the store is asked.
    Store().Flush();
    Log("Show Review");
    InappReviewsController::Show();
}

void InappReviewsController::Show() {
    using namespace engine::sdk;
    engine::LogInfo("###inapprew SHOW...");
    IStoreReview& manager = StoreReview();
    // The manager is held by reference, so it must outlive the request. The flow is launched from
    // inside the callback because it needs the info delivered there.
    manager.RequestReviewInfo([&manager](ReviewError error, ReviewInfo info) {
        if (error != ReviewError::NoError) {
            engine::LogError(std::string("###inapprew ERR ") + ReviewErrorName(error));
            return;
        }
        manager.LaunchReviewFlow(info, [](ReviewFlowResult result) {
            if (result.error != ReviewError::NoError) {
                engine::LogError(std::string("###inapprew ERR ") + ReviewErrorName(result.error));
                return;
            }
            engine::LogInfo(std::string("###inapprew operation isDone:") + TrueFalse(result.isDone) +
                            " isSuccessful:" + TrueFalse(result.isSuccessful));
            engine::LogInfo("###inapprew Show DONE");
        });
    });
}
