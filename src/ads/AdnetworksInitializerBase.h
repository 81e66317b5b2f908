#pragma once
// A link of the chain that starts the ads manager: it holds an initialisation request
// back until its own condition is met and then passes it to the next link, exactly
// once: the first request made while the condition holds, or the one waiting when it
// becomes true (with `isAutoInitOnConditions`, even when none was made).
//
// AdNetworkSelectorInitializerBase<T> finds the next link (AdNetworkSelectorBase).
// Persistent singletons; main thread only.
#include "ads/AdNetworkSelectorBase.h"

#include <memory>
#include <string>

template <class T> using AdNetworkSelectorInitializerBase = AdNetworkSelectorBase<T, IAdnetworksInitializer>;

template <class T>
class AdnetworksInitializerBase : public AdNetworkSelectorInitializerBase<T>, public IAdnetworksInitializer {
  public:
    // Pass a request on as soon as the condition holds, even if none was made.
    bool isAutoInitOnConditions = false;
    bool isLog = true;

    bool isConditionsMet() const { return _isConditionsMet; }
    // "waiting" (condition not met), "ready" (met, nothing passed on yet), "passedOn".
    const char* linkState() const {
        return _isInitializedAlready ? "passedOn" : _isConditionsMet ? "ready" : "waiting";
    }
    bool isInitializedAlready() const { return _isInitializedAlready; }

    void ConditionsMet() {
        Log("Conditions met");
        _isConditionsMet = true;
        if (isAutoInitOnConditions || _isInitializeReady) {
            Log("OnConditions init...");
            Initialize(_settings, true);
        }
    }

    void Initialize(bool GDPRConsent) override {
        _isInitializeReady = true;
        Log(std::string("Initialize gdpr: ") + (GDPRConsent ? "True" : "False"));
        if (!_isConditionsMet || _isInitializedAlready) return;
        Log("Initalize... 1");
        _isInitializedAlready = true;
        this->ad()->Initialize(GDPRConsent);
    }

    void Initialize(std::shared_ptr<AdNetworks::AdsSettings> settings, bool GDPRConsent) override {
        _isInitializeReady = true;
        _settings = std::move(settings);
        Log(std::string("Initialize +sett gdpr: ") + (GDPRConsent ? "True" : "False"));
        if (!_isConditionsMet || _isInitializedAlready) {
            Log(std::string("cond: ") + (_isConditionsMet ? "True" : "False") +
                " initedAlre: " + (_isInitializedAlready ? "True" : "False"));
            return;
        }
        Log("Initalize... 2");
        _isInitializedAlready = true;
        this->ad()->Initialize(_settings, GDPRConsent);
    }

  protected:
    void Log(const std::string& msg) const {
        if (isLog) engine::LogInfo("###AdInit " + this->gameObject()->name() + " : " + msg);
    }

    std::shared_ptr<AdNetworks::AdsSettings> _settings;
    bool _isInitializeReady = false;
    bool _isConditionsMet = false;
    bool _isInitializedAlready = false;
};
