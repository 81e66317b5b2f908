#include "prompts/RateUsPopupController.h"

namespace {
IReviewPrompt* g_currentReviewPrompt = nullptr;
} // namespace

IReviewPrompt* IReviewPrompt::Current() {
    if (g_currentReviewPrompt) return g_currentReviewPrompt;
    return RateUsPopupController::instance();
}

void IReviewPrompt::SetCurrent(IReviewPrompt* prompt) {
    g_currentReviewPrompt = prompt;
}

#include "engine/Log.h"

#include <string>

void RateUsPopupController::ShowReviewCheck(bool isAddEvent, float delay) {
    engine::LogInfo(std::string("### [RateUsPopup]: ShowReviewCheck isAddEvent ") +
                    (isAddEvent ? "True" : "False") + " delay " + std::to_string(delay) + " (no prompt yet)");
}
