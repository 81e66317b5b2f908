#pragma once
// Common base of the outgoing analytics channels. Events are accepted at any time:
// sent at once while the channel's readiness condition (CheckConditions) holds, else
// kept in a first-in, first-out queue that one draining task sends, one event per
// frame, as soon as the condition holds. Every service ignores the player's analytics
// answer (isIgnoreConsent is set on construction and never changed): it initialises
// before its first frame and sends regardless of the answer. The queue lives in memory
// only. Subclasses set _name in OnCreate (calling this OnCreate) and supply the
// readiness condition, the sending and an initialization hook. Main thread only.
#include "core/SingletonMono.h"
#include "engine/Log.h"
#include "engine/tasks/Task.h"

#include <cstddef>
#include <deque>
#include <string>
#include <utility>

template <class T, class T_params> class GdprDependAnalyticsService : public SingletonMono<T> {
  public:
    struct EventType {
        std::string name;
        T_params parameters;
    };

    // Scene-configured: enables the service's log lines.
    bool _isLog = true;

    bool isIgnoreConsent() const { return _isIgnoreConsent; }
    bool isConsentAllowed() const { return _isIgnoreConsent || (_isConsentSet && _isConsentAnalytics); }
    bool isQueueChecking() const { return _isQueueChecking; }
    std::size_t queuedCount() const { return queue.size(); }
    const std::string& name() const { return _name; }

    void LogEvent(const T_params& parameters) { LogEvent("", parameters); }
    void LogEvent(const std::string& name, const T_params& parameters) {
        Log("LogEvent: " + name);
        _LogEvent(name, parameters);
    }

    // The analytics answer. Recorded only: the service ignores consent, so nothing
    // subscribes this to the consent event and the service does not initialise again.
    virtual void onConsentAnalytics(bool isAnalytics) {
        Log(std::string("onConsentAnalytics ") + (isAnalytics ? "True" : "False"));
        _isConsentSet = true;
        _isConsentAnalytics = isAnalytics;
    }

    void Log(const std::string& msg) const {
        if (_isLog) engine::LogInfo("Analytics [" + _name + "]: " + msg);
    }

    // Before the first frame.
    void OnStart() override {
        Log("Initialization...");
        OnInitialization();
    }
    void OnAppQuit() override {
        SingletonMono<T>::OnAppQuit();
        isQuit = true;
    }

  protected:
    virtual void OnInitialization() = 0;
    // The channel is ready to send.
    virtual bool CheckConditions() = 0;
    // Sends one event now.
    virtual void SendEvent(const std::string& name, const T_params& parameters) = 0;

    std::string _name;
    bool isQuit = false;

  private:
    void _LogEvent(const std::string& name, const T_params& parameters) {
        if (isConsentAllowed() && CheckConditions()) {
            Log("Send event: " + name);
            SendEvent(name, parameters);
            return;
        }
        Log("No consent or conditions not met! Add to queue.");
        queue.push_back(EventType{name, parameters});
        if (!_isQueueChecking) {
            Log("Waiting to send queue not started. Start waiting...");
            // Marked before the task's first suspension, so a second submission in the
            // same frame never starts another.
            _isQueueChecking = true;
            this->StartTask(_SendingQueue());
        }
    }

    engine::Task _SendingQueue() {
        Log("Start waiting for send queue!");
        _isQueueChecking = true;
        Log("Wait consent..");
        Log("Wait conditions...");
        while (!CheckConditions())
            co_await engine::NextFrame();
        Log("Waiting consent and conditions OK!");
        Log("Sending events...");
        while (!queue.empty()) {
            EventType event = std::move(queue.front());
            queue.pop_front();
            SendEvent(event.name, event.parameters);
            co_await engine::NextFrame();
        }
        _isQueueChecking = false;
        Log("Events queue sended OK!");
    }

    bool _isIgnoreConsent = true;
    bool _isConsentSet = false;
    bool _isConsentAnalytics = false;
    bool _isQueueChecking = false;
    std::deque<EventType> queue;
};
