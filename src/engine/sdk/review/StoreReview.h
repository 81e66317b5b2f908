#pragma once
// The store's in-app review API as the game sees it: request the review information,
// then launch the review flow with it. Both are asynchronous and end with an error
// code; the flow also says whether it is done and successful (the store never tells
// whether the player rated). StoreReview() is the API in use (our stand-in,
// StoreReviewStandIn). Main thread only; callbacks run on the main thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace engine::sdk {

enum class ReviewError { NoError, PlayStoreNotFound, NetworkError, InternalError, InvalidRequest };
// "NoError", "NetworkError", ... (the enumerator's name).
const char* ReviewErrorName(ReviewError error);
std::optional<ReviewError> ParseReviewError(std::string_view name);

struct ReviewInfo {
    std::uint64_t id = 0;
};

struct ReviewFlowResult {
    ReviewError error = ReviewError::NoError;
    bool isDone = false;
    bool isSuccessful = false;
};

class IStoreReview {
  public:
    virtual ~IStoreReview() = default;
    virtual void RequestReviewInfo(std::function<void(ReviewError, ReviewInfo)> onComplete) = 0;
    virtual void LaunchReviewFlow(ReviewInfo info, std::function<void(ReviewFlowResult)> onComplete) = 0;
};

IStoreReview& StoreReview();

} // namespace engine::sdk
