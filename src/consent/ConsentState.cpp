/*
 * Hands out the consent state set last, or the GDPRConsent instance while none is set.
 */
#include "consent/GDPRConsent.h"
#include "consent/IConsentState.h"

namespace {
IConsentState* g_current = nullptr;
} // namespace

IConsentState* IConsentState::Current() {
    if (g_current) return g_current;
    return GDPRConsent::instance();
}

void IConsentState::SetCurrent(IConsentState* state) {
    // The pointer is not owned; null brings back the GDPRConsent fallback.
    g_current = state;
}
