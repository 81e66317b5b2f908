/*
 * Groups one default unit with any number of named custom units and applies operations to them as
 * a set. ForEach visits the default unit first and then the custom ones in order; initialisation,
 * disposal, resets, the showing test and the sums are built on it. It dereferences each pointer
 * unchecked, so no entry may be null.
 */
#pragma once
// The units of one ad type in a settings record: a default unit and custom units
// selected by name. Main thread only.
#include "ads/MaxAdsBannerUnit.h"
#include "ads/MaxAdsInterstitialAdUnit.h"
#include "ads/MaxAdsRewardedAdUnit.h"

#include <memory>
#include <vector>

namespace AdNetworks {

template <class T> class AdUnits {
  public:
    // Shared ownership is required, because the units' delayed callbacks rely on weak_from_this.
    std::shared_ptr<T> _adUnit = std::make_shared<T>();
    std::vector<std::shared_ptr<T>> _adUnitsCustom;

    T* adUnit() const { return _adUnit.get(); }
    const std::vector<std::shared_ptr<T>>& adUnitsCustom() const { return _adUnitsCustom; }

    // "" → the default unit; else the first custom unit of that name, else the default.
    T* GetAdUnit(const std::string& name) const {
        // An unknown name quietly yields the default unit, so a caller cannot tell from a non-null
        // result that the name matched.
        if (name.empty()) return _adUnit.get();
        for (const auto& u : _adUnitsCustom)
            if (u->_name == name) return u.get();
        return _adUnit.get();
    }
    template <class F> void ForEach(F&& f) const {
        f(*_adUnit);
        for (const auto& u : _adUnitsCustom)
            f(*u);
    }
    void Initialize(bool GDPRConcent, AdNetworksManager* caller) {
        ForEach([&](T& u) { u.Initialize(GDPRConcent, caller); });
    }
    void Dispose() {
        ForEach([](T& u) { u.Dispose(); });
    }
    void CountersReset(bool isTotal) {
        ForEach([&](T& u) { u.CountersReset(isTotal); });
    }
    bool isShowing() const {
        bool showing = false;
        ForEach([&](T& u) { showing = showing || u.loadStatus() == AdUnit::LoadStatus::showing; });
        return showing;
    }
    int countersShow() const {
        return Sum([](T& u) { return u.counterShow(); });
    }
    int countersShowTotal() const {
        // Read from the preference store. Units with equal unit name and _name share one key, so
        // names must differ for each total to be added once.
        return Sum([](T& u) { return u.counterShowTotal(); });
    }
    int countersClick() const {
        return Sum([](T& u) { return u.counterClick(); });
    }
    int countersClickTotal() const {
        return Sum([](T& u) { return u.counterClickTotal(); });
    }
    // Exists only for unit types derived from RewardedAdUnit, since the others need not have
    // counterReward.
    int countersReward() const requires std::is_base_of_v<RewardedAdUnit, T> {
        return Sum([](T& u) { return u.counterReward; });
    }
    bool isNotReadyDebug() const { return _isNotReadyDebug; }
    void SetNotReadyDebug(bool value) {
        _isNotReadyDebug = value;
        // Reaches only the units present now; a custom unit added later keeps its own flag until
        // the next call.
        ForEach([&](T& u) { u.isNotReadyDebug = value; });
    }

  private:
    template <class F> int Sum(F&& f) const {
        int total = 0;
        ForEach([&](T& u) { total += f(u); });
        return total;
    }
    bool _isNotReadyDebug = false;
};

using AdUnitsBanners = AdUnits<MaxAdsBannerUnit>;
using AdUnitsInterstitials = AdUnits<MaxAdsInterstitialAdUnit>;
using AdUnitsRewardeds = AdUnits<MaxAdsRewardedAdUnit>;

} // namespace AdNetworks
