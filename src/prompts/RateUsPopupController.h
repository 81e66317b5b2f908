#pragma once
// The rate-the-game prompt. Until the prompt is built it only logs the finished
// games it is told about. Persistent singleton; main thread only.
#include "core/SingletonMono.h"
#include "prompts/IReviewPrompt.h"

class RateUsPopupController : public SingletonMono<RateUsPopupController>, public IReviewPrompt {
  public:
    // Counts an event when asked, then would prompt once every condition holds.
    void ShowReviewCheck(bool isAddEvent, float delay) override;
};
