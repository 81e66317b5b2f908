#pragma once
// Our store-review API. Each step answers on the API's own thread (a StandInThread, so
// on the engine's clock) after its delay and hands the answer to the main thread. The
// request answers `requestError`; the launch answers `launchError`, or, without one,
// shows the review card: a native dialog (NativeDialogsStandIn) with the chosen stars,
// a button per star count ("Dialog/1 star" ... "Dialog/5 stars"), "Dialog/Submit" and
// "Dialog/Not now". Submit (with stars chosen), Not now or the back key end the flow:
// done and successful, as the store reports it whatever the player did. With
// `autoAnswer` the card answers by itself `answerSeconds` after it showed: `autoStars`
// stars and Submit, or Not now when `autoStars` is 0.
#include "engine/sdk/review/StoreReview.h"

#include <cstdint>
#include <string>

namespace engine::sdk {

class NativeDialogsStandIn;

struct StoreReviewStandInConfig {
    ReviewError requestError = ReviewError::NoError;
    ReviewError launchError = ReviewError::NoError;
    double requestSeconds = 0.2; // engine real time each step takes
    double launchSeconds = 0.2;
    bool autoAnswer = false;
    int autoStars = 5; // 0 to 5
    double answerSeconds = 1.0;
};

class StoreReviewStandIn : public IStoreReview {
  public:
    static constexpr int MAX_STARS = 5;
    static constexpr const char* CARD_TITLE = "Rate Zentrix";
    static constexpr const char* SUBMIT = "Submit";
    static constexpr const char* NOT_NOW = "Not now";
    // "1 star", "2 stars", ...
    static std::string StarLabel(int stars);

    static StoreReviewStandIn& Instance();

    void Configure(const StoreReviewStandInConfig& config);
    StoreReviewStandInConfig config() const { return _config; }

    void RequestReviewInfo(std::function<void(ReviewError, ReviewInfo)> onComplete) override;
    void LaunchReviewFlow(ReviewInfo info, std::function<void(ReviewFlowResult)> onComplete) override;

    // Test support.
    int requestCount() const { return _requests; }
    int launchCount() const { return _launches; }
    // Stars of the last submitted review (0: none submitted since Reset).
    int submittedStars() const { return _submittedStars; }
    bool isCardShowing() const { return _cardShowing; }
    // Default configuration, counts cleared; a card still showing stays.
    void Reset();
    // Stops the API's thread; answers not yet given are dropped.
    void Shutdown();

  private:
    // The dialogs that show its sheets are handed over when the one stand-in is made.
    explicit StoreReviewStandIn(NativeDialogsStandIn& dialogs) : _dialogs(dialogs) {}
    NativeDialogsStandIn& _dialogs;
    void ShowCard(int stars, std::uint64_t flow, std::function<void(ReviewFlowResult)> onComplete);
    void AnswerLater(std::uint64_t flow);

    StoreReviewStandInConfig _config;
    int _requests = 0, _launches = 0, _submittedStars = 0;
    bool _cardShowing = false;
    std::uint64_t _nextInfo = 1, _flow = 0;
};

} // namespace engine::sdk
