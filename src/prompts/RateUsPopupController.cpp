#include "prompts/RateUsPopupController.h"

#include "engine/Log.h"

#include <string>

void RateUsPopupController::ShowReviewCheck(bool isAddEvent, float delay) {
    engine::LogInfo(std::string("### [RateUsPopup]: ShowReviewCheck isAddEvent ") +
                    (isAddEvent ? "True" : "False") + " delay " + std::to_string(delay) + " (no prompt yet)");
}
