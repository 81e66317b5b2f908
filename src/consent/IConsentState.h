#pragma once
// The player's privacy-consent answers as the rest of the program reads them. The
// shell's consent component implements it; a test installs its own with SetCurrent.
// Main thread only.
class IConsentState {
  public:
    virtual ~IConsentState() = default;

    // The consent state in force: the one set by SetCurrent, else the shell's consent
    // component; nullptr while the program has none. The caller does not own it.
    static IConsentState* Current();
    // Replaces what Current returns; nullptr goes back to the shell's. The caller keeps
    // it alive while it is current.
    static void SetCurrent(IConsentState* state);

    // Both answers are known (given on the page, stored, or not asked for).
    virtual bool isDecided() const = 0;
    virtual bool isAdsConsentGiven() const = 0;
    virtual bool isAnalyticsConsentGiven() const = 0;
};
