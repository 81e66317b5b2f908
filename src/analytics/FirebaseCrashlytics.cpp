#include "analytics/FirebaseCrashlytics.h"

#include "analytics/FirebaseInitializer.h"
#include "engine/Log.h"

FirebaseCrashlytics::FirebaseCrashlytics(const FirebaseCrashlytics& other)
    : engine::ComponentT<FirebaseCrashlytics>(other) {}

void FirebaseCrashlytics::OnStart() {
    engine::LogInfo("Crashlytics Init");
    FirebaseInitializer* initializer = FirebaseInitializer::instance();
    if (!initializer) return;
    _readinessEvent = initializer->onFirebaseInitialized.Share();
    _readinessHandle = _readinessEvent->Subscribe([this] { _isFirebaseReady = true; });
}

void FirebaseCrashlytics::OnDestroy() {
    if (_readinessEvent) _readinessEvent->Unsubscribe(_readinessHandle);
    _readinessEvent.reset();
}
