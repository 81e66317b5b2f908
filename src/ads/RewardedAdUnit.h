#pragma once
// A rewarded-video unit: always shown as forced; its result callback receives whether
// the reward was earned, at most once per show; a display failure goes to the error
// callback when one was given. Main thread only.
#include "ads/AdUnitDelayed.h"

namespace AdNetworks {

class RewardedAdUnit : public AdUnitDelayed {
  public:
    AdEvent<bool> OnRewardVideoWatched;
    int counterReward = 0;

    using AdUnitDelayed::Show;
    void Initialize(bool GDPRConsent, AdNetworksManager* caller) override;
    void Show() override;
    void Show(bool isForced) override;
    virtual void Show(std::function<void(bool)> onRewardVideoWatched, bool isForced);
    void _OnClosed() override;
    void CountersReset(bool isTotal) override;
    // A pending result is delivered (false) so that nobody waits for a show that the
    // disposal ended.
    void Dispose() override;

    void SetOnErrorCallback(std::function<void()> onError) { _onError = std::move(onError); }
    bool IsHasOnErrorCallback() const { return static_cast<bool>(_onError); }
    bool HasResultCallback() const { return static_cast<bool>(_onRewardVideoWatchedCurrent); }
    void _OnError();
    void InvokeAndClear();
    void InvokeAndClear(bool isReward);

    int counterRewardTotal() const;
    void SetCounterRewardTotal(int value);

  protected:
    std::function<void(bool)> _onRewardVideoWatchedCurrent;
    bool _isRewarded = false;
    std::function<void()> _onError;
};

} // namespace AdNetworks
