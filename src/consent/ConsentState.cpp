#include "consent/IConsentState.h"

namespace {
IConsentState* g_current = nullptr;
} // namespace

// No consent component exists yet: only an installed state is in force.
IConsentState* IConsentState::Current() {
    return g_current;
}

void IConsentState::SetCurrent(IConsentState* state) {
    g_current = state;
}
