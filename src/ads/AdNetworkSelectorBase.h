#pragma once
// Finding the next piece of the ads layer by its type name: the expansion managers
// wrap a manager (I = IAdnetworksManager), the initializer links hand their request to
// the next link (I = IAdnetworksInitializer).
//
// `ad()` is the I of the configured `managerToUse` object, which is found on creation,
// when not configured, as the object of the first loaded component of the class named
// by TypeTargetManager(); when there is none, the ads manager singleton. An object
// without an I is logged as an error. Persistent singletons; main thread only.
#include "ads/AdNetworksHelper.h"
#include "ads/AdNetworksManager.h"
#include "ads/IAdnetworksInitializer.h"
#include "ads/IAdnetworksManager.h"
#include "core/SingletonMono.h"
#include "engine/Log.h"
#include "engine/scene/Ref.h"

#include <string>

namespace ads_detail {
inline const char* InterfaceName(IAdnetworksManager*) {
    return "IAdnetworksManager";
}
inline const char* InterfaceName(IAdnetworksInitializer*) {
    return "IAdnetworksInitializer";
}
} // namespace ads_detail

template <class T, class I> class AdNetworkSelectorBase : public SingletonMono<T> {
  public:
    // The object of the next piece (configured; found by type name when empty).
    engine::Ref<engine::SceneObject> managerToUse;

    I* ad() {
        if (managerToUse) {
            if (!_managerToUse) {
                for (const auto& c : managerToUse->components())
                    if (auto* i = dynamic_cast<I*>(c.get()); i && c.get() != this) {
                        _managerToUse = i;
                        break;
                    }
                if (!_managerToUse)
                    engine::LogError(std::string("### YOU ASSIGNED WRONG ") +
                                     ads_detail::InterfaceName(_managerToUse) + " to " +
                                     this->gameObject()->name() + " !!!");
            }
            if (_managerToUse) return _managerToUse;
        }
        return AdNetworksManager::instance();
    }

    void AwakeSingleton() override {
        if (!managerToUse)
            managerToUse =
                AdNetworksHelper::FindGameObjectOfType(*this->gameObject()->scene(), TypeTargetManager());
    }

  protected:
    // The class name of the next piece when `managerToUse` is not configured.
    virtual std::string TypeTargetManager() const = 0;

  private:
    I* _managerToUse = nullptr;
};
