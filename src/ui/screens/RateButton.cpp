/*
 * Builds the store address from its parts on each click and hands it to the platform.
 */
#include "ui/screens/RateButton.h"

#include "engine/platform/Platform.h"

namespace Zentrix::Scripts::GUIScripts {

std::string RateButton::StorePageUrl() const {
    return storeAddress + DETAILS_PATH + engine::Platform::PackageIdentifier();
}

void RateButton::OnClick() {
    engine::Platform::OpenURL(StorePageUrl());
}

} // namespace Zentrix::Scripts::GUIScripts
