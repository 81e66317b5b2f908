/*
 * Runs the dependency check and turns its answer into two readiness signals. The check's callback
 * writes the shared state and raises the SDK-thread event, while the Initialize task polls that
 * state once a frame and raises the main-thread event. A failed check posts a delayed retry, and
 * the polling goes on meanwhile.
 */
#include "analytics/FirebaseInitializer.h"

#include "engine/Log.h"
#include "engine/runtime/MainThreadQueue.h"

using engine::sdk::DependencyStatus;

FirebaseInitializer::FirebaseInitializer() : _shared(std::make_shared<Shared>()) {
    _shared->sdkThreadEvent = onFirebaseInitializedFirebaseThread.Share();
}

// A copy gets its own Shared and begins unstarted, whatever the original has reached.
FirebaseInitializer::FirebaseInitializer(const FirebaseInitializer& other)
    : SingletonMono<FirebaseInitializer>(other), _shared(std::make_shared<Shared>()) {
    _shared->sdkThreadEvent = onFirebaseInitializedFirebaseThread.Share();
}

void FirebaseInitializer::Start() {
    if (_started) return;
    _started = true;
    StartTask(Initialize());
}

engine::Task FirebaseInitializer::Initialize() {
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    StartCheck();
    while (!_shared->initialized.load())
        co_await engine::NextFrame();
    onFirebaseInitialized.Invoke();
}

engine::Task FirebaseInitializer::RetryLater() {
    co_await engine::Wait(RETRY_SECONDS);
    StartCheck();
}

void FirebaseInitializer::StartCheck() {
    engine::Ref<FirebaseInitializer> self(this);
    engine::sdk::Analytics().CheckAndFixDependenciesAsync([shared = _shared, self](DependencyStatus status) {
        // On the SDK's thread.
        shared->status.store(status);
        if (status != DependencyStatus::available) {
            engine::LogError(std::string("Could not resolve all Firebase dependencies: ") +
                             engine::sdk::DependencyStatusName(status));
            engine::LogInfo("Retry in 3 seconds...");
            // `self` is tested when the posted work runs, because the component may be gone by
            // then.
            engine::PostToMainThread([self] {
                if (self) self->StartTask(self->RetryLater());
            });
            return;
        }
        // The exchange lets only the first success raise the event.
        if (shared->initialized.exchange(true)) return;
        shared->sdkThreadEvent->Raise();
    });
}
