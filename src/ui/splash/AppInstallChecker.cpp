/*
 * Combines the platform's package calls with a store address held in one static string, which the
 * page links read each time they are built.
 */
#include "ui/splash/AppInstallChecker.h"

#include "engine/net/Url.h"
#include "engine/platform/Platform.h"

#include <utility>

namespace Zentrix::Scripts::MervixAPI {

bool AppInstallChecker::CheckAppInstallation(const std::string& bundleId) {
    return engine::Platform::IsInstalled(bundleId);
}

bool AppInstallChecker::Launch(const std::string& bundleId, bool isOpenMarket) {
    // The launch is tried only for an installed package, and a failed launch falls through to the
    // store page just like a missing one.
    if (CheckAppInstallation(bundleId) && engine::Platform::LaunchPackage(bundleId)) return true;
    if (isOpenMarket) OpenStore(bundleId);
    return false;
}

std::string AppInstallChecker::StorePageUrl(const std::string& bundleId) {
    // The id is encoded because it becomes a query value.
    return _storeAddress + DETAILS_PATH +
           engine::Url::Encode(bundleId.empty() ? engine::Platform::PackageIdentifier() : bundleId);
}

void AppInstallChecker::OpenStore(const std::string& bundleId) {
    engine::Platform::OpenURL(StorePageUrl(bundleId));
}

void AppInstallChecker::SetStoreAddress(std::string address) {
    _storeAddress = std::move(address);
}

const std::string& AppInstallChecker::storeAddress() {
    return _storeAddress;
}

} // namespace Zentrix::Scripts::MervixAPI
