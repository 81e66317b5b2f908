#include "engine/sdk/review/StoreReviewStandIn.h"

#include "engine/Log.h"
#include "engine/runtime/StandInThread.h"
#include "engine/sdk/NameTable.h"
#include "engine/sdk/dialogs/NativeDialogsStandIn.h"

#include <array>
#include <utility>

namespace engine::sdk {
namespace {

constexpr NameTable<ReviewError, 5> ERROR_NAMES{{
    {ReviewError::NoError, "NoError"},
    {ReviewError::PlayStoreNotFound, "PlayStoreNotFound"},
    {ReviewError::NetworkError, "NetworkError"},
    {ReviewError::InternalError, "InternalError"},
    {ReviewError::InvalidRequest, "InvalidRequest"},
}};

StandInThread& ApiThread() {
    static StandInThread thread("store-review");
    return thread;
}

// Runs `action` on the main thread `seconds` from now, on the stand-in clock.
void OnMainThreadAfter(double seconds, std::function<void()> action) {
    ApiThread().PostToMain(std::move(action), seconds);
}

} // namespace

const char* ReviewErrorName(ReviewError error) {
    return NameIn(ERROR_NAMES, error, "InternalError");
}

std::optional<ReviewError> ParseReviewError(std::string_view name) {
    return ValueIn(ERROR_NAMES, name);
}

IStoreReview& StoreReview() {
    return StoreReviewStandIn::Instance();
}

std::string StoreReviewStandIn::StarLabel(int stars) {
    return std::to_string(stars) + (stars == 1 ? " star" : " stars");
}

StoreReviewStandIn& StoreReviewStandIn::Instance() {
    static StoreReviewStandIn standIn(NativeDialogsStandIn::Instance());
    return standIn;
}

void StoreReviewStandIn::Configure(const StoreReviewStandInConfig& config) {
    _config = config;
}

void StoreReviewStandIn::Reset() {
    _config = {};
    // Info ids and flow numbers keep counting across a reset, so a number from before it is not
    // given out again.
    _requests = _launches = _submittedStars = 0;
}

void StoreReviewStandIn::Shutdown() {
    ApiThread().Shutdown();
}

void StoreReviewStandIn::RequestReviewInfo(std::function<void(ReviewError, ReviewInfo)> onComplete) {
    ++_requests;
    // The error is taken at the call, so a Configure during the delay does not change a request
    // already on its way.
    const ReviewError error = _config.requestError;
    // A failed request carries id 0, which LaunchReviewFlow refuses; real ids start at 1.
    const ReviewInfo info{error == ReviewError::NoError ? _nextInfo++ : 0};
    OnMainThreadAfter(_config.requestSeconds, [error, info, onComplete = std::move(onComplete)] {
        if (onComplete) onComplete(error, info);
    });
}

void StoreReviewStandIn::LaunchReviewFlow(ReviewInfo info, std::function<void(ReviewFlowResult)> onComplete) {
    ++_launches;
    ReviewError error = _config.launchError;
    // A configured launch error wins over the check of the id.
    if (error == ReviewError::NoError && info.id == 0) error = ReviewError::InvalidRequest;
    const std::uint64_t flow = ++_flow;
    OnMainThreadAfter(_config.launchSeconds, [this, error, flow, onComplete = std::move(onComplete)] {
        if (error != ReviewError::NoError) {
            if (onComplete) onComplete({error, false, false});
            return;
        }
        ShowCard(0, flow, onComplete);
        // The flag is false when the dialog could not be shown; the flow has then ended and there
        // is nothing to answer.
        if (_cardShowing && _config.autoAnswer) AnswerLater(flow);
    });
}

void StoreReviewStandIn::ShowCard(int stars, std::uint64_t flow,
                                  std::function<void(ReviewFlowResult)> onComplete) {
    auto finish = [this, flow, onComplete](ReviewFlowResult result) {
        // A card of an older flow may close after a newer launch; it must not clear the flag of
        // the newer card.
        if (_flow == flow) _cardShowing = false;
        if (onComplete) onComplete(result);
    };
    DialogRequest request;
    request.title = CARD_TITLE;
    request.message = stars == 0
                          ? "How do you like Zentrix? Choose the stars, then Submit."
                          : "Your rating: " + StarLabel(stars) + " of " + std::to_string(MAX_STARS) + ".";
    // The star buttons come first in the list, so the button for n stars has index n - 1. The
    // primary index set below relies on this: 3 stars gives 2, no choice gives -1.
    for (int n = 1; n <= MAX_STARS; ++n)
        request.buttons.push_back(
            {StarLabel(n), [this, n, flow, onComplete] { ShowCard(n, flow, onComplete); }});
    // The chosen count lives in the captured `stars`, not in a member: pressing "4 stars" shows a
    // new card whose Submit holds 4.
    request.buttons.push_back({SUBMIT, [this, stars, flow, onComplete, finish] {
                                   // Submit without a choice shows the same card again, and the
                                   // flow goes on.
                                   if (stars == 0) {
                                       ShowCard(0, flow, onComplete);
                                       return;
                                   }
                                   _submittedStars = stars;
                                   LogInfo("Store review: " + StarLabel(stars) + " submitted");
                                   finish({ReviewError::NoError, true, true});
                               }});
    request.buttons.push_back({NOT_NOW, [finish] { finish({ReviewError::NoError, true, true}); }});
    request.onDismiss = [finish] { finish({ReviewError::NoError, true, true}); };
    // The chosen star count stands out; none before a choice.
    request.primary = stars - 1;
    _cardShowing = _dialogs.Show(std::move(request));
    if (!_cardShowing && onComplete) onComplete({ReviewError::InternalError, false, false});
}

void StoreReviewStandIn::AnswerLater(std::uint64_t flow) {
    OnMainThreadAfter(_config.answerSeconds, [this, flow] {
        // The card may have been closed, or another flow launched, during the delay; the presses
        // would then hit the wrong dialog.
        if (_flow != flow || !_cardShowing) return;
        auto& dialogs = _dialogs;
        const int stars = _config.autoStars;
        // The star press must come first, since it brings up the card whose Submit holds that
        // count. A count outside 1 to 5, or a press that fails, falls through to Not now.
        if (stars > 0 && stars <= MAX_STARS && dialogs.Press(StarLabel(stars)) && dialogs.Press(SUBMIT))
            return;
        dialogs.Press(NOT_NOW);
    });
}

} // namespace engine::sdk
