#pragma once
// Other applications on the device: whether one is installed, launching it, and
// opening its page on the store's web site. Static operations on the platform
// facade's package list; they never fail loudly: what cannot be done returns false.
// Main thread (the store address is set at start-up).
#include <string>

namespace Zentrix::Scripts::MervixAPI {

class AppInstallChecker {
  public:
    static constexpr const char* DETAILS_PATH = "/store/apps/details?id=";
    static constexpr const char* DEFAULT_STORE_ADDRESS = "https://play.google.com";

    // True when `bundleId` can be launched (an empty id never can).
    static bool CheckAppInstallation(const std::string& bundleId);
    // Starts the installed application and returns true. Otherwise (not installed, or
    // it did not start) opens its store page when `isOpenMarket`, and returns false.
    static bool Launch(const std::string& bundleId, bool isOpenMarket);
    // Opens the store page of `bundleId`, or of this game when it is empty.
    static void OpenStore(const std::string& bundleId);
    // The address OpenStore opens for `bundleId`.
    static std::string StorePageUrl(const std::string& bundleId);

    // The store's web address without a trailing slash (the build setting urls.store).
    static void SetStoreAddress(std::string address);
    static const std::string& storeAddress();

  private:
    static inline std::string _storeAddress = DEFAULT_STORE_ADDRESS;
};

} // namespace Zentrix::Scripts::MervixAPI
