#pragma once
// Brings the analytics SDK up once started: checks (and repairs) what it depends on, retries
// every 3 s of game time until that succeeds, then signals readiness once on the
// SDK's own thread and once on the main thread. A subscriber that comes after a
// signal is not called.
#include "analytics/SdkEvent.h"
#include "core/SingletonMono.h"
#include "engine/sdk/analytics/Analytics.h"

#include <atomic>
#include <memory>

class FirebaseInitializer : public SingletonMono<FirebaseInitializer> {
  public:
    static constexpr float RETRY_SECONDS = 3.0f;

    // Raised once on the main thread after the SDK became available.
    SdkEvent onFirebaseInitialized;
    // Raised once on the SDK's thread as soon as the SDK became available; its
    // subscribers must not touch main-thread-only engine objects.
    SdkEvent onFirebaseInitializedFirebaseThread;

    FirebaseInitializer();
    FirebaseInitializer(const FirebaseInitializer& other);

    // Written on the SDK's thread; any thread.
    bool isFirebaseInitialized() const { return _shared->initialized.load(); }
    // Result of the last check (unavailableOther before the first one). Any thread.
    engine::sdk::DependencyStatus dependencyStatus() const { return _shared->status.load(); }

    // Begins bringing the SDK up (the launch calls it); a second call does nothing.
    void Start();

    // What the SDK's thread shares with the component; outlives it when a check
    // completes after the component (or the engine) is gone.
    struct Shared {
        std::atomic<bool> initialized{false};
        std::atomic<engine::sdk::DependencyStatus> status{engine::sdk::DependencyStatus::unavailableOther};
        std::shared_ptr<SdkEvent::List> sdkThreadEvent;
    };

  private:
    engine::Task Initialize();
    engine::Task RetryLater();
    void StartCheck();

    std::shared_ptr<Shared> _shared;
    bool _started = false;
};
