#pragma once
// The ads layer of the program: the ads manager configured from data/ads.json (its
// switches and its settings record, with the unit identifiers of the build settings
// ads.units.*), its main-thread dispatcher, and the spinner popup. All of it is
// kept across scene loads and built once per run.
#include <filesystem>
#include <memory>
#include <string>

class Settings;

namespace AdNetworks {
class AdsSettings;
}
struct AdnetworksSettingContainer;
namespace engine {
class PrefsStore;
class Scene;
} // namespace engine

struct AdsLayerConfig {
    bool autoInitialize = false; // the initializer chain starts the manager
    bool isShowBannerOverlay = true;
    bool isShowBannerOverlayAlways = true;
    bool isLog = true;
    bool isMaxDebugging = false;
    bool isNotReadyDebug = false;
    bool spinnerLegacy = true;
    float spinnerCounting = 2.5f;
    int spinnerTicks = 3;
    bool spinnerTimeStop = true;
    float spinnerTimeToShow = 2.5f;
    bool spinnerTimeToShowRemote = false;
    std::string spinnerTimeToShowKey;
    float spinnerStartingCount = 4;
    // The daily show caps in front of the manager (AdNetworksManagerCap).
    bool capEnabled = true;
    bool capIsMainAdsController = true;
    bool capIsLog = true;
    bool capIsWipeKeyEnabled = false;
    // The initializer chain that starts the manager (VPN test, then the advertising
    // consent, then the record the installed partner applications call for).
    bool chainEnabled = true;
    bool chainVpnAuto = true;
    bool chainGdprAuto = false;
    bool chainAppAuto = false;
    std::shared_ptr<AdnetworksSettingContainer> containerNone, containerTandril, containerPelora,
        containerBoth;
    // The record; built by Load.
    std::shared_ptr<AdNetworks::AdsSettings> record;

    static std::filesystem::path DefaultFile();
    // Reads the file; a missing or faulty file or value is logged and the built-in
    // record (one unit of each type with the identifiers of the settings) is used.
    static AdsLayerConfig Load(const std::filesystem::path& file, const Settings& settings);
    // A fresh copy of the record in `file` (each call makes new units).
    static std::shared_ptr<AdNetworks::AdsSettings> LoadRecord(const std::filesystem::path& file,
                                                               const Settings& settings);
};

// Builds the ads manager, the initializer chain that starts it, the show caps in front
// of it and the spinner in `scene` unless an ads manager exists. The manager keeps its
// switch and its units' counters in `prefs`, which outlives it.
// Called with the scene's activation held (the shell's composition).
void BuildAdsLayer(engine::Scene& scene, const AdsLayerConfig& config, engine::PrefsStore& prefs);
