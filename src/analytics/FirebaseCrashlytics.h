#pragma once
// Marks the crash-report SDK ready once the analytics SDK is up (main thread) and
// turns crash reporting on then (engine::sdk::CrashReports).
#include "analytics/SdkEvent.h"
#include "engine/scene/Component.h"

#include <memory>

class FirebaseCrashlytics : public engine::ComponentT<FirebaseCrashlytics> {
  public:
    FirebaseCrashlytics() = default;
    FirebaseCrashlytics(const FirebaseCrashlytics& other);

    bool isFirebaseReady() const { return _isFirebaseReady; }

    void OnStart() override;
    void OnDestroy() override;

  private:
    bool _isFirebaseReady = false;
    std::shared_ptr<SdkEvent::List> _readinessEvent;
    SdkEvent::Handle _readinessHandle = 0;
};
