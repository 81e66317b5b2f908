#pragma once
// The rate-the-game prompt. It asks the store for a review at most once per
// installation, when three things hold at once: enough counted events (one per final
// game over), enough time since the start of the run or the last prompt, and the
// player being in the remotely configured share of players (a percentage drawn once
// per installation and stored). Persistent singleton; main thread only.
#include "analytics/SdkEvent.h"
#include "core/DateTime.h"
#include "core/SingletonMono.h"
#include "prompts/IReviewPrompt.h"

#include <cstdint>
#include <memory>
#include <string>

class RateUsPopupController : public SingletonMono<RateUsPopupController>, public IReviewPrompt {
  public:
    static constexpr const char* FB_USER_SHOW_PERCENTAGE = "rate_review_show_percentage";
    static constexpr const char* FB_SHOW_AFTER_EVENTS_COUNTED = "rate_review_matches_required";
    static constexpr const char* FB_SHOW_AFTER_TIME_SECONDS = "rate_review_delay";
    static constexpr const char* USER_RATEUS_POPUP_PERCENT_KEY = "RATE_US_PERCENT";
    static constexpr const char* EVENTS_COUNTER_KEY = "RateUsEventsCounter";
    static constexpr const char* ALREADY_RATED_KEY = "rateReview_alreadyRated";
    static constexpr const char* LOG_PREFIX = "### [RateUsPopup]: ";

    // Scene-configured.
    std::int32_t _showAfterEventCounted = 0;
    std::int32_t _secondsToNextShowing = 90;
    bool _isSaveEventCountingBetweenSessions = false;
    bool _isTriggerOnStart = false;
    bool _isDebug = true;
    bool _isLog = true;

    // Raised right before a review is requested.
    SdkEvent onDialogShow;
    DateTime nextTimeShow;

    RateUsPopupController() = default;
    RateUsPopupController(const RateUsPopupController& other);

    void OnStart() override;
    void OnDestroy() override;

    // Counts an event when asked, then prompts (after `delay` s of game time) once
    // every condition holds.
    void ShowReviewCheck(bool isAddEvent, float delay) override;
    // Requests the review without checking.
    void ShowReviewNow();
    void AddEventCounter();
    int EventsCounter();
    void SetEventsCounter(int count);

    // Test support: the start check may be scheduled again.
    static void ResetTriggeredOnStart() { _isTriggeredOnStart = false; }

  private:
    int showAfterEventsCounted();
    int showAfterSeconds();
    int userRateUsPercent();
    bool isAllowedShowByTime();
    bool isEnabledByExperiment();
    bool isDialogReady();
    void Log(const std::string& text);
    void OnRemoteUpdated();
    engine::Task TriggerOnStart();
    engine::Task ShowAfter(float delay);

    static inline bool _isTriggeredOnStart = false;
    std::int32_t _eventsCounter = 0;
    DateTime _timeStart;
    std::shared_ptr<SdkEvent::List> _remoteEvent;
    SdkEvent::Handle _remoteHandle = 0;
};

// Asks the store for a review through its in-app review API: request the review
// information, then launch the flow with it. Errors are logged and end the attempt.
class InappReviewsController {
  public:
    static void Show();
};
