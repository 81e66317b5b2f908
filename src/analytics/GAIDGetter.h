#pragma once
// Obtains the device's advertising identifier from the platform plugin and runs work
// once it is known. The plugin answers by an engine message to this component's
// object ("SubmitGaid" or "SubmitError"); the object is renamed on creation to a name
// unique in the process, under which the plugin answers. An error answer makes the
// identifier unknown again and asks once more RETRY_DELAY seconds (game time) later.
// The identifier, the outstanding request and the queue of waiting work are shared by
// the whole process. Persistent singleton; main thread only.
#include "core/SingletonMono.h"
#include "engine/sdk/EngineMessages.h"

#include <deque>
#include <functional>
#include <string>

class GAIDGetter : public SingletonMono<GAIDGetter>, public engine::sdk::IMessageReceiver {
  public:
    static constexpr const char* LOG_PREFIX = "###GAIDGetter: ";
    static constexpr float RETRY_DELAY = 5.0f;

    bool isLog = true;

    static bool isGaidSet() { return _isGaidSet; }
    static const std::string& gaid() { return _gaid; }
    // A request to the plugin is outstanding.
    static bool isRetrieving() { return _isGaidRetrieving; }
    // Work waiting for the identifier.
    static size_t queuedCount() { return _q.size(); }

    // Queues `a` and runs the task check: `a` runs before the call returns when the
    // identifier is known, else once it arrives (asking the plugin when no request is
    // outstanding). The second form receives the identifier known when it runs.
    static void ExecuteOnGaid(std::function<void()> a);
    static void ExecuteOnGaid(std::function<void(const std::string&)> a);

    // The plugin's answers (engine messages of the same names).
    void SubmitGaid(const std::string& value);
    void SubmitError(const std::string& errorMessage);
    void OnEngineMessage(const std::string& method, const std::string& argument) override;

    // Asks the plugin, naming the object that receives its answer.
    static void GetGaid(const std::string& objectName);

    void AwakeSingleton() override;
    void OnDestroy() override;

    // Test support: forgets the identifier, the queue and the outstanding request.
    static void ResetState();

  private:
    static void CheckTasksExec();
    void _RetrieveGaid();
    engine::Task RetryLater();
    void Log(const std::string& text) const;

    bool _registered = false;
    static inline bool _isGaidSet = false;
    static inline bool _isGaidRetrieving = false;
    static inline std::string _gaid;
    static inline std::deque<std::function<void()>> _q;
};
