#pragma once
// Opens the game's page on the store's web site: `storeAddress` followed by
// "/store/apps/details?id=" and the application's package identifier. Main thread only.
#include "engine/scene/Component.h"

#include <string>

namespace Zentrix::Scripts::GUIScripts {

class RateButton : public engine::ComponentT<RateButton> {
  public:
    static constexpr const char* DETAILS_PATH = "/store/apps/details?id=";
    // The store's web address without a trailing slash (a build setting).
    std::string storeAddress = "https://play.google.com";

    // The address OnClick opens.
    std::string StorePageUrl() const;
    void OnClick();
};

} // namespace Zentrix::Scripts::GUIScripts
