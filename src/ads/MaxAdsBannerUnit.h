#pragma once
// The banner unit on the mediation SDK: a load (from none or failed) destroys and
// creates the SDK banner, which then loads and refreshes by itself. Main thread only.
#include "ads/BannerAdUnit.h"
#include "ads/MaxSubscriptions.h"

namespace AdNetworks {

class MaxAdsBannerUnit : public BannerAdUnit {
  public:
    static constexpr float BANNER_WIDTH = 320;

    bool isInitialized = false;

    engine::sdk::BannerPosition position() const;

    using BannerAdUnit::Show;
    void Initialize(bool GDPRConsent, AdNetworksManager* caller) override;
    void Load() override;
    void _ShowAds() override;
    void _AdsNotShowedHandler() override;
    void Hide() override;
    // A banner asked for while it was still loading shows once it has loaded, as the
    // same show; it stays "showing" through the SDK's refreshes (which are no new
    // shows) until it is hidden.
    void OnLoaded() override;
    void Dispose() override;
    bool isBannerCreated() const { return _isBannerCreated; }

  private:
    void Destroy();
    void Create();
    bool _isBannerCreated = false;
    // The SDK banner has loaded once since it was created: further loads are refreshes.
    bool _isBannerLoaded = false;
    MaxSubscriptions _events;
};

} // namespace AdNetworks
