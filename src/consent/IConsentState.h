#pragma once
// The player's privacy-consent answers as the rest of the program reads them: the
// answers, whether each is known yet, and the events that carry each answer as it
// comes (and again on RequestAnswers). The shell's consent component implements it; a
// test installs its own with SetCurrent. Main thread only.
#include "core/AdEvent.h"

class IConsentState {
  public:
    virtual ~IConsentState() = default;

    // The consent state in force: the one set by SetCurrent, else the shell's consent
    // component; nullptr while the program has none. The caller does not own it.
    static IConsentState* Current();
    // Replaces what Current returns; nullptr goes back to the shell's. The caller keeps
    // it alive while it is current.
    static void SetCurrent(IConsentState* state);

    // Begins collecting the answers: from here on the mediation SDK's initialised event
    // decides whether to ask (the launch starts the SDK right after). Called once, by
    // the launch; a second call does nothing.
    virtual void Start() = 0;
    // Both answers are known (given on the page, stored, or not asked for).
    virtual bool isDecided() const = 0;
    // Each answer is known.
    virtual bool isAdsConsentSet() const = 0;
    virtual bool isAnalyticsConsentSet() const = 0;
    // The answers (false while not known).
    virtual bool isAdsConsentGiven() const = 0;
    virtual bool isAnalyticsConsentGiven() const = 0;
    // Raised with each answer as it becomes known, and again on RequestAnswers.
    virtual AdNetworks::AdEvent<bool>& adsConsentEvent() = 0;
    virtual AdNetworks::AdEvent<bool>& analyticsConsentEvent() = 0;
    // Raises both events again once both answers are known.
    virtual void RequestAnswers() = 0;
};
