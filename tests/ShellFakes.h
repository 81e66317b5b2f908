#pragma once
// Stand-ins for the shell's ports that record what the game asks and answer what the
// test sets. Each one is current while it lives:
//   FakeRemoteValues remote;  remote.values["fastforward_speed"] = "50";
#include "ads/IAdnetworksManager.h"
#include "analytics/IProgressStats.h"
#include "analytics/IRemoteValues.h"
#include "app/Shell.h"
#include "consent/IConsentState.h"
#include "prompts/IReviewPrompt.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// Starts every step of the launch through the Shell's own step starts, in the launch's
// order but without waiting for any step's condition: for a test that builds parts of
// the shell (consent, ads, the VPN gate, analytics) without the Shell. Call it once they
// are built, before their first frame; what the test did not build is left out.
inline void StartLaunchSteps() {
    Shell::StartConsent();
    Shell::StartVpnGate();
    Shell::StartAdsChain();
    Shell::StartAnalytics();
}

// Installs itself as the current implementation of the port I; the shell's comes back
// on destruction.
template <class I> class CurrentWhileAlive : public I {
  public:
    CurrentWhileAlive() { I::SetCurrent(this); }
    ~CurrentWhileAlive() override { I::SetCurrent(nullptr); }
    CurrentWhileAlive(const CurrentWhileAlive&) = delete;
    CurrentWhileAlive& operator=(const CurrentWhileAlive&) = delete;
};

// Remote values from a map of texts; a key that is not in it answers the default.
struct FakeRemoteValues : CurrentWhileAlive<IRemoteValues> {
    std::map<std::string, std::string> values;
    bool updated = true;

    void AddDefault(const std::string& key, const std::string& value) override { values.emplace(key, value); }
    bool isUpdated() const override { return updated; }
    void ExecuteWhenInited(std::function<void()> action) override {
        if (updated)
            action();
        else
            waiting.push_back(std::move(action));
    }
    // The fetched values arrive: the waiting actions run, oldest first.
    void Update() {
        updated = true;
        auto actions = std::move(waiting);
        waiting.clear();
        for (auto& action : actions)
            action();
    }
    std::vector<std::function<void()>> waiting;
    bool GetBool(const std::string& key, bool defValue) override {
        auto it = values.find(key);
        return it == values.end() ? defValue
                                  : it->second == "true" || it->second == "True" || it->second == "1";
    }
    int GetInt(const std::string& key, int defValue) override {
        auto it = values.find(key);
        return it == values.end() ? defValue : std::stoi(it->second);
    }
    float GetFloat(const std::string& key, float defValue) override {
        auto it = values.find(key);
        return it == values.end() ? defValue : std::stof(it->second);
    }
    std::string GetString(const std::string& key, const std::string& defValue) override {
        auto it = values.find(key);
        return it == values.end() ? defValue : it->second;
    }
};

struct FakeProgressStats : CurrentWhileAlive<IProgressStats> {
    std::vector<std::pair<int, bool>> submitted;
    std::vector<std::pair<std::map<std::string, std::string>, bool>> customStats;
    void SubmitScore(int score, bool isNewRecord) override { submitted.emplace_back(score, isNewRecord); }
    void SubmitCustomStats(const std::map<std::string, std::string>& stats, bool isNewRecord) override {
        customStats.emplace_back(stats, isNewRecord);
    }
};

struct FakeReviewPrompt : CurrentWhileAlive<IReviewPrompt> {
    std::vector<std::pair<bool, float>> checks;
    void ShowReviewCheck(bool isAddEvent, float delay) override { checks.emplace_back(isAddEvent, delay); }
};

// Decided with both answers yes unless a test says otherwise; Answer sets the answers
// and raises the events as the consent component does, RequestAnswers raises them again
// (counted) once decided; Start is counted.
struct FakeConsentState : CurrentWhileAlive<IConsentState> {
    bool decided = true, ads = true, analytics = true;
    int answerRequests = 0, starts = 0;
    AdNetworks::AdEvent<bool> onAds, onAnalytics;
    void Start() override { ++starts; }
    bool isDecided() const override { return decided; }
    bool isAdsConsentSet() const override { return decided; }
    bool isAnalyticsConsentSet() const override { return decided; }
    bool isAdsConsentGiven() const override { return ads; }
    bool isAnalyticsConsentGiven() const override { return analytics; }
    AdNetworks::AdEvent<bool>& adsConsentEvent() override { return onAds; }
    AdNetworks::AdEvent<bool>& analyticsConsentEvent() override { return onAnalytics; }
    void RequestAnswers() override {
        ++answerRequests;
        if (!decided) return;
        onAnalytics.Invoke(analytics);
        onAds.Invoke(ads);
    }
    void Answer(bool adsAnswer, bool analyticsAnswer) {
        decided = true;
        ads = adsAnswer;
        analytics = analyticsAnswer;
        onAnalytics.Invoke(analytics);
        onAds.Invoke(ads);
    }
};

} // namespace testing_support
