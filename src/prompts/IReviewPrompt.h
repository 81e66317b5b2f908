#pragma once
// How the game asks for a rating. The shell's rate-us controller implements it; a
// test installs its own with SetCurrent. Main thread only.
class IReviewPrompt {
  public:
    virtual ~IReviewPrompt() = default;

    // The prompt the game uses: the one set by SetCurrent, else the shell's rate-us
    // controller (found or created). The caller does not own the result.
    static IReviewPrompt* Current();
    // Replaces what Current returns; nullptr goes back to the shell's. The caller keeps
    // it alive while it is current.
    static void SetCurrent(IReviewPrompt* prompt);

    // Counts a rate-us event when `isAddEvent`, and after `delay` s may show the prompt.
    virtual void ShowReviewCheck(bool isAddEvent, float delay) = 0;
};
