/*
 * Subscribes to the initializer's main-thread readiness signal in OnStart; when it arrives,
 * records readiness and installs crash reporting if it is not yet installed. The subscription
 * captures this, so OnDestroy must remove it before the object goes away.
 */
#include "analytics/FirebaseCrashlytics.h"

#include "analytics/FirebaseInitializer.h"
#include "engine/Log.h"
#include "engine/sdk/analytics/CrashReports.h"

// Only the base is copied: a copy starts not ready and without a subscription, and gets its own in
// OnStart.
FirebaseCrashlytics::FirebaseCrashlytics(const FirebaseCrashlytics& other)
    : engine::ComponentT<FirebaseCrashlytics>(other) {}

void FirebaseCrashlytics::OnStart() {
    engine::LogInfo("Crashlytics Init");
    FirebaseInitializer* initializer = FirebaseInitializer::instance();
    if (!initializer) return;
    _readinessEvent = initializer->onFirebaseInitialized.Share();
    _readinessHandle = _readinessEvent->Subscribe([this] {
        _isFirebaseReady = true;
        // Crash reports are collected from here on.
        if (!engine::sdk::CrashReports::IsInstalled()) {
            if (engine::sdk::CrashReports::Install())
                engine::LogInfo("Crashlytics: crash reports are collected");
            else
                engine::LogInfo("Crashlytics: crash reports are off (no usable data directory)");
        }
    });
}

void FirebaseCrashlytics::OnDestroy() {
    if (_readinessEvent) _readinessEvent->Unsubscribe(_readinessHandle);
    _readinessEvent.reset();
}
