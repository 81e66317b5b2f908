/*
 * Turns an answer from the plugin into the release of all waiting work. Actions enter one shared
 * queue, and CheckTasksExec either drains it, when the identifier is known, or starts a request
 * through the instance. Success stores the identifier and drains the queue; an error schedules
 * another request.
 */
#include "analytics/GAIDGetter.h"

#include "engine/Log.h"
#include "engine/runtime/StateReport.h"
#include "engine/sdk/gaid/GaidPlugin.h"

#include <utility>

namespace {
// Negative until the state section is registered. The section reads only statics, so later
// instances can leave the first registration in place.
int g_stateKey = -1;
} // namespace

void GAIDGetter::Log(const std::string& text) const {
    if (isLog) engine::LogInfo(LOG_PREFIX + text);
}

void GAIDGetter::AwakeSingleton() {
    // Lets OnDestroy tell this instance from one that never got here, which must not reset the
    // shared request flag.
    _registered = true;
    gameObject()->SetName(gameObject()->name() + "_" + std::to_string(gameObject()->instanceId()));
    if (g_stateKey < 0)
        g_stateKey = engine::StateReport::Add("gaid", [](nlohmann::ordered_json& state) {
            // Whether the identifier is known, not the identifier itself: it differs
            // between installations and is the player's.
            state["gaid"] = {{"set", _isGaidSet}, {"retrieving", _isGaidRetrieving}, {"waiting", _q.size()}};
        });
    _RetrieveGaid();
}

void GAIDGetter::OnDestroy() {
    // The request named this object; its answer cannot arrive any more.
    if (_registered) _isGaidRetrieving = false;
    SingletonMono::OnDestroy();
}

void GAIDGetter::ResetState() {
    _isGaidSet = false;
    _isGaidRetrieving = false;
    _gaid.clear();
    _q.clear();
}

void GAIDGetter::ExecuteOnGaid(std::function<void()> a) {
    if (auto* self = instance()) self->Log("Enquque task");
    _q.push_back(std::move(a));
    CheckTasksExec();
}

void GAIDGetter::ExecuteOnGaid(std::function<void(const std::string&)> a) {
    if (auto* self = instance()) self->Log("Enquque task()");
    // Wrapped to fit the one queue of actions without arguments, which keeps both forms in call
    // order.
    _q.push_back([a = std::move(a)] { a(_gaid); });
    CheckTasksExec();
}

void GAIDGetter::CheckTasksExec() {
    if (_isGaidSet) {
        if (auto* self = instanceIfAny()) self->Log("Executing tasks.");
        // Actions may queue more; those run too, oldest first.
        while (!_q.empty() && _isGaidSet) {
            // Taken off the queue before it runs: an action that calls ExecuteOnGaid drains the
            // rest from inside, and must not find itself still at the front.
            auto action = std::move(_q.front());
            _q.pop_front();
            if (action) action();
        }
    } else if (!_isGaidRetrieving) {
        if (auto* self = instance()) self->_RetrieveGaid();
    }
}

void GAIDGetter::_RetrieveGaid() {
    if (_isGaidRetrieving) {
        Log("Already waiting...");
        return;
    }
    Log("get default plugin...");
    // Set before the plugin is asked, so that an answer arriving during the call could still clear
    // it.
    _isGaidRetrieving = true;
    Log("Call GetGaid... name: " + gameObject()->name());
    GetGaid(gameObject()->name());
}

void GAIDGetter::GetGaid(const std::string& objectName) {
    engine::sdk::GaidPlugin().GetGaid(objectName);
}

void GAIDGetter::OnEngineMessage(const std::string& method, const std::string& argument) {
    if (method == "SubmitGaid")
        SubmitGaid(argument);
    else if (method == "SubmitError")
        SubmitError(argument);
}

void GAIDGetter::SubmitGaid(const std::string& value) {
    Log("Retrieved GAID");
    _gaid = value;
    _isGaidSet = true;
    // Both flags are settled before the queue drains, since the actions may read them or queue
    // more work.
    _isGaidRetrieving = false;
    CheckTasksExec();
}

void GAIDGetter::SubmitError(const std::string& errorMessage) {
    Log("Error: " + errorMessage);
    // The queue is kept for a later success. During the delay no request counts as outstanding, so
    // a new ExecuteOnGaid asks at once; if that request is still open when the delay ends, the
    // retry stops at the check in _RetrieveGaid.
    _isGaidRetrieving = false;
    _isGaidSet = false;
    StartTask(RetryLater());
}

engine::Task GAIDGetter::RetryLater() {
    Log("Retry in 5 seconds...");
    co_await engine::Wait(RETRY_DELAY);
    _RetrieveGaid();
}
