#pragma once
// A link of the chain that starts the ads manager with the right settings record.
#include <memory>

namespace AdNetworks {
class AdsSettings;
}

class IAdnetworksInitializer {
  public:
    virtual ~IAdnetworksInitializer() = default;
    virtual void Initialize(bool GDPRConsent) = 0;
    virtual void Initialize(std::shared_ptr<AdNetworks::AdsSettings> settings, bool GDPRConsent) = 0;
};
