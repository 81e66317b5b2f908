/*
 * Turns the ads JSON file into an AdsLayerConfig and builds the scene objects of the ads layer
 * from it. Reading works over defaults: the config and its units start with built-in values, and
 * the typed readers overwrite a field when the file holds a usable value, or log a bad one and
 * carry on. BuildAdsLayer then creates the manager, the initializer chain, the show caps and the
 * spinner popup, and wires them together. It reads no file itself, so the config must be filled in
 * first. The manager shares its settings record with the config, while a container that has a
 * record gets one of its own.
 */
#include "app/AdsLayer.h"

#include "ads/AdNetworksInitializers.h"
#include "ads/AdNetworksManager.h"
#include "ads/AdNetworksManagerCap.h"
#include "ads/AdsSettings.h"
#include "ads/LoadingScreenPopup.h"
#include "app/Settings.h"
#include "engine/Log.h"
#include "engine/json/Json.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Ui.h"

#include <cmath>

using namespace AdNetworks;

namespace {

// One day, the upper limit for both delays of an intervals block.
constexpr float MAX_DELAY_SECONDS = 86400;

// Typed access to one parsed file. Each reader leaves `out` untouched when the key is absent or
// its value is refused, so callers put the default there first. `path` is the dotted prefix,
// ending in a dot, and serves the log message alone; the lookup itself uses `at` and `key`.
struct Reader {
    // Held by reference: the parsed document must outlive the reader and every section taken from
    // it.
    const engine::Json& root;
    std::string file;
    bool ok = true;

    // The value at the dotted `path` of the file; an empty object when there is none
    // (the readers below then keep every default).
    const engine::Json& Section(const std::string& path) const {
        // Static, because a reference to it is returned and must stay valid after the call.
        static const engine::Json none = engine::Json::object();
        const engine::Json* at = engine::FindJsonPath(root, path);
        return at ? *at : none;
    }
    void Bad(const std::string& path, const std::string& expected) {
        engine::LogError("AdsLayer: " + file + ": \"" + path + "\" must be " + expected +
                         "; the default is kept");
        ok = false;
    }
    void Bool(const engine::Json& at, const std::string& path, const char* key, bool& out) {
        // An absent key is no error and logs nothing; the same holds when the section itself is
        // not an object.
        if (!at.is_object() || !at.contains(key)) return;
        auto v = engine::JsonToBool(at[key]);
        if (!v) return Bad(path + key, "true or false");
        out = *v;
    }
    void Float(const engine::Json& at, const std::string& path, const char* key, float& out, double lo,
               double hi) {
        if (!at.is_object() || !at.contains(key)) return;
        auto v = engine::JsonToDouble(at[key]);
        // The finite test has to be explicit: NaN compares false with both limits and would pass
        // the range check.
        if (!v || !std::isfinite(*v) || *v < lo || *v > hi)
            return Bad(path + key, "a number in " + NumberText(lo) + ".." + NumberText(hi));
        out = static_cast<float>(*v);
    }
    void Int(const engine::Json& at, const std::string& path, const char* key, int& out, int lo, int hi) {
        if (!at.is_object() || !at.contains(key)) return;
        auto v = engine::JsonToInt64(at[key]);
        // The range is checked in 64 bits, before the cast. Narrowed first, 4294967299 would
        // become 3 and pass as a valid tick count.
        if (!v || *v < lo || *v > hi)
            return Bad(path + key, "a whole number in " + NumberText(lo) + ".." + NumberText(hi));
        out = static_cast<int>(*v);
    }
    void String(const engine::Json& at, const std::string& path, const char* key, std::string& out) {
        if (!at.is_object() || !at.contains(key)) return;
        // A number or a boolean is refused here instead of being converted to text, since the
        // conversion is called for JSON strings alone.
        auto v = at[key].is_string() ? engine::JsonToString(at[key]) : std::nullopt;
        if (!v || v->size() > 256) return Bad(path + key, "a text of at most 256 characters");
        out = *v;
    }
};

// A unit's common fields: name, then the identifier (literal or from a setting).
void ReadUnit(Reader& rd, const engine::Json& j, const std::string& path, const Settings& settings,
              AdUnit& u) {
    rd.String(j, path, "name", u._name);
    rd.String(j, path, "identifier", u.identifier);
    std::string setting;
    // Read after the literal identifier, so a named setting wins when both are given. An unknown
    // name is logged and the literal stays.
    rd.String(j, path, "identifierSetting", setting);
    if (!setting.empty()) {
        // Has() tells an unknown setting from an empty one: an existing setting replaces the
        // identifier even when its text is empty.
        if (!settings.Has(setting))
            rd.Bad(path + "identifierSetting", "the name of a setting (\"" + setting + "\" is not one)");
        else
            u.identifier = settings.GetString(setting, "");
    }
    rd.Bool(j, path, "isNotReadyDebug", u.isNotReadyDebug);
}

// Takes the type that interstitial and rewarded units have in common, so both lists read the field
// through the same code.
void ReadDelayed(Reader& rd, const engine::Json& j, const std::string& path, AdUnitDelayed& u) {
    rd.Bool(j, path, "isShowAdsBreakPopup", u._isShowAdsBreakPopup);
}

// Reads the optional "intervals" object of a unit; without it the unit keeps its built-in
// intervals.
void ReadIntervals(Reader& rd, const engine::Json& j, const std::string& path, IntervalsSetting& s) {
    if (!j.is_object() || !j.contains("intervals")) return;
    const engine::Json& i = j["intervals"];
    const std::string p = path + "intervals.";
    rd.Float(i, p, "delayBetweenAds", s.delayBetweenAds, 0, MAX_DELAY_SECONDS);
    rd.Bool(i, p, "isRemote", s.isRemote);
    rd.String(i, p, "remoteKeyCustom", s.remoteKeyCustom);
    // Unlike the delay between ads, this range starts at -1, so negative values down to -1 are
    // accepted and passed on as they are.
    rd.Float(i, p, "delayFirst", s.delayFirst, -1, MAX_DELAY_SECONDS);
    rd.Bool(i, p, "isRemoteFirst", s.isRemoteFirst);
    rd.String(i, p, "remoteKeyFirstCustom", s.remoteKeyFirstCustom);
}

// Fills one list of units: "default" is read into the unit the list already has, and each entry of
// "custom" becomes a new unit, appended in file order. `readOne` knows the fields of the unit
// type, while this function knows the shape of the list.
template <class T, class F>
void ReadList(Reader& rd, const engine::Json& settingsJson, const char* key, AdUnits<T>& list, F&& readOne) {
    if (!settingsJson.is_object() || !settingsJson.contains(key)) return;
    const engine::Json& l = settingsJson[key];
    const std::string path = std::string("settings.") + key + ".";
    // The unit is changed in place, so a new list must already hold one; DefaultRecord relies on
    // the same.
    if (l.is_object() && l.contains("default")) readOne(l["default"], path + "default.", *list._adUnit);
    if (!l.is_object() || !l.contains("custom")) return;
    const engine::Json& custom = l["custom"];
    // A list that is too long is refused as a whole, not cut at 32. The default unit has been read
    // by then and stays.
    if (!custom.is_array() || custom.size() > 32)
        return rd.Bad(path + "custom", "a list of at most 32 units");
    for (std::size_t i = 0; i < custom.size(); ++i) {
        // Each custom unit starts from the defaults of its type, not from the "default" entry
        // above. With an identifier there and none in custom[0], the custom unit does not inherit
        // it. An entry with a faulty field is still appended, with that field at its default.
        auto unit = std::make_shared<T>();
        readOne(custom[i], path + "custom[" + std::to_string(i) + "].", *unit);
        list._adUnitsCustom.push_back(std::move(unit));
    }
}

// The record used when the file or its settings object cannot be used. A build setting that is
// absent leaves the identifier empty.
std::shared_ptr<AdsSettings> DefaultRecord(const Settings& settings) {
    auto record = std::make_shared<AdsSettings>();
    record->_bannerUnits._adUnit->identifier = settings.GetString("ads.units.banner", "");
    record->_interstitialUnits._adUnit->identifier = settings.GetString("ads.units.interstitial", "");
    record->_rewardedVideoUnits._adUnit->identifier = settings.GetString("ads.units.rewarded", "");
    return record;
}

// The record of the object at `path` (default: the file's "settings").
std::shared_ptr<AdsSettings> ReadRecord(Reader& rd, const Settings& settings,
                                        const std::string& path = "settings") {
    // A new record on every call, so two calls with the same path share no units. The ads.units.*
    // settings are not applied here by themselves: a unit from the file gets such an identifier
    // when its "identifierSetting" names it.
    auto record = std::make_shared<AdsSettings>();
    const engine::Json* s = engine::FindJsonPath(rd.root, path);
    if (!s || !s->is_object()) {
        rd.Bad(path, "an object with the banners, interstitials and rewardeds lists");
        return DefaultRecord(settings);
    }
    ReadList(rd, *s, "banners", record->_bannerUnits,
             [&](const engine::Json& j, const std::string& p, MaxAdsBannerUnit& u) {
                 ReadUnit(rd, j, p, settings, u);
                 rd.Bool(j, p, "isShowOnLoad", u.isShowOnLoad);
                 // The text starts as "Bottom", so a missing or non-text position sets the bottom
                 // explicitly. Any other text, "top" in lower case included, is logged and leaves
                 // the position the unit was made with.
                 std::string position = "Bottom";
                 rd.String(j, p, "position", position);
                 if (position == "Top")
                     u.adPosition = BannerAdUnit::Position::Top;
                 else if (position == "Bottom")
                     u.adPosition = BannerAdUnit::Position::Bottom;
                 else
                     rd.Bad(p + "position", "\"Top\" or \"Bottom\"");
             });
    ReadList(rd, *s, "interstitials", record->_interstitialUnits,
             [&](const engine::Json& j, const std::string& p, MaxAdsInterstitialAdUnit& u) {
                 ReadUnit(rd, j, p, settings, u);
                 ReadDelayed(rd, j, p, u);
                 ReadIntervals(rd, j, p, u.intervals.intervals);
             });
    ReadList(rd, *s, "rewardeds", record->_rewardedVideoUnits,
             [&](const engine::Json& j, const std::string& p, MaxAdsRewardedAdUnit& u) {
                 ReadUnit(rd, j, p, settings, u);
                 ReadDelayed(rd, j, p, u);
             });
    return record;
}

// Gives the root only when it is an object. Unreadable, malformed and non-object files all end in
// one log line and an empty result, which both loaders answer with DefaultRecord.
std::optional<engine::Json> ReadFile(const std::filesystem::path& file) {
    std::string error;
    auto root = engine::ParseJsonFile(file, &error);
    if (!root || !root->is_object()) {
        engine::LogError("AdsLayer: " + file.string() + " cannot be used (" +
                         (root ? "not an object" : error) + "); the built-in ads settings are used");
        return std::nullopt;
    }
    return root;
}

} // namespace

std::filesystem::path AdsLayerConfig::DefaultFile() {
    return Settings::FindDataFolder() / "ads.json";
}

// Parses the file anew and reads its "settings" object alone; the manager, spinner, cap and chain
// sections play no part.
std::shared_ptr<AdsSettings> AdsLayerConfig::LoadRecord(const std::filesystem::path& file,
                                                        const Settings& settings) {
    auto root = ReadFile(file);
    if (!root) return DefaultRecord(settings);
    Reader rd{*root, file.filename().string()};
    return ReadRecord(rd, settings);
}

AdsLayerConfig AdsLayerConfig::Load(const std::filesystem::path& file, const Settings& settings) {
    // Starts with the defaults declared in the struct. Without a usable file they all stay, the
    // containers remain null and only the record is filled in.
    AdsLayerConfig c;
    auto root = ReadFile(file);
    if (!root) {
        c.record = DefaultRecord(settings);
        return c;
    }
    Reader rd{*root, file.filename().string()};
    const engine::Json& mj = rd.Section("manager");
    rd.Bool(mj, "manager.", "autoInitialize", c.autoInitialize);
    rd.Bool(mj, "manager.", "isShowBannerOverlay", c.isShowBannerOverlay);
    rd.Bool(mj, "manager.", "isShowBannerOverlayAlways", c.isShowBannerOverlayAlways);
    rd.Bool(mj, "manager.", "isLog", c.isLog);
    rd.Bool(mj, "manager.", "isMaxDebugging", c.isMaxDebugging);
    rd.Bool(mj, "manager.", "isNotReadyDebug", c.isNotReadyDebug);
    const engine::Json& sj = rd.Section("spinner");
    rd.Bool(sj, "spinner.", "isSetLegacy", c.spinnerLegacy);
    // A value outside the range is refused, not clamped: 45 here is logged and the countdown stays
    // at 2.5 seconds.
    rd.Float(sj, "spinner.", "timeAdsBreakCounting", c.spinnerCounting, 0, 30);
    rd.Int(sj, "spinner.", "adsBreakCountingTicks", c.spinnerTicks, 0, 30);
    rd.Bool(sj, "spinner.", "isTimeStop", c.spinnerTimeStop);
    const engine::Json& show = rd.Section("spinner.timings.timeToShow");
    rd.Float(show, "spinner.timings.timeToShow.", "timing", c.spinnerTimeToShow, 0, 30);
    rd.Bool(show, "spinner.timings.timeToShow.", "isRemote", c.spinnerTimeToShowRemote);
    rd.String(show, "spinner.timings.timeToShow.", "keyRemote", c.spinnerTimeToShowKey);
    rd.Float(rd.Section("spinner.timings.startingCount"), "spinner.timings.startingCount.", "timing",
             c.spinnerStartingCount, 0, 30);
    const engine::Json& cj = rd.Section("cap");
    rd.Bool(cj, "cap.", "enabled", c.capEnabled);
    rd.Bool(cj, "cap.", "isMainAdsController", c.capIsMainAdsController);
    rd.Bool(cj, "cap.", "isLog", c.capIsLog);
    rd.Bool(cj, "cap.", "isWipeKeyEnabled", c.capIsWipeKeyEnabled);
    c.record = ReadRecord(rd, settings);
    rd.Bool(rd.Section("chain"), "chain.", "enabled", c.chainEnabled);
    // Maps each chain step to its flag, so "vpn" reads chain.vpn.isAutoInitOnConditions into
    // chainVpnAuto. A step missing from the file keeps its default.
    for (auto [key, flag] : {std::pair{"vpn", &c.chainVpnAuto}, std::pair{"gdpr", &c.chainGdprAuto},
                             std::pair{"appDependent", &c.chainAppAuto}})
        rd.Bool(rd.Section(std::string("chain.") + key), std::string("chain.") + key + ".",
                "isAutoInitOnConditions", *flag);
    // The containers: {"name": ..., "settings": null (the manager's default), "default"
    // (a copy of this file's record) or a record of its own}.
    for (auto [key, out] : {std::pair{"none", &c.containerNone}, std::pair{"tandril", &c.containerTandril},
                            std::pair{"pelora", &c.containerPelora}, std::pair{"both", &c.containerBoth}}) {
        const std::string path = std::string("chain.containers.") + key;
        const engine::Json* j = engine::FindJsonPath(*root, path);
        // A container the file does not mention stays null, which differs from one present with
        // null settings: that one is created and carries a name.
        if (!j) continue;
        auto container = std::make_shared<AdnetworksSettingContainer>();
        // The key serves as the name until the file gives another.
        container->name = key;
        rd.String(*j, path + ".", "name", container->name);
        const engine::Json* record = j->is_object() && j->contains("settings") ? &(*j)["settings"] : nullptr;
        // The top-level settings are read again instead of sharing c.record, so changes to the
        // units of the manager's record do not reach this container. An object is read from its
        // own place, for example chain.containers.both.settings.
        if (record && record->is_string() && *record == "default")
            container->settings = ReadRecord(rd, settings);
        else if (record && record->is_object())
            container->settings = ReadRecord(rd, settings, path + ".settings");
        else if (record && !record->is_null())
            rd.Bad(path + ".settings", "null, \"default\" or a settings record");
        *out = std::move(container);
    }
    return c;
}

namespace {

// The spinner's panel: a dimmed screen with an "Ad break" card and its countdown.
void BuildSpinner(engine::Scene& s, const AdsLayerConfig& c) {
    using namespace engine::ui;
    // The popup component sits on this host, while everything drawn hangs under the canvas panel
    // handed to it at the end.
    engine::SceneObject* host = s.CreateObject("LoadingScreenPopup");
    auto* popup = host->AddComponent<LoadingScreenPopup>();
    popup->isSetLegacy = c.spinnerLegacy;
    popup->_timeAdsBreakCounting = c.spinnerCounting;
    popup->_adsBreakCountingTicks = c.spinnerTicks;
    popup->_isTimeStop = c.spinnerTimeStop;
    popup->_timings._timeToShow._timing = c.spinnerTimeToShow;
    popup->_timings._timeToShow._isRemote = c.spinnerTimeToShowRemote;
    popup->_timings._timeToShow._keyRemote = c.spinnerTimeToShowKey;
    popup->_timings._startingCount._timing = c.spinnerStartingCount;

    Canvas* canvas = UiFactory::CreateCanvas(s, "SpinnerCanvas", 20000, host);
    engine::SceneObject* panel = canvas->gameObject();
    UiFactory::CreateBackdrop(panel, "Backdrop", engine::Color(0, 0, 0, 0.72f));
    Image* card = UiFactory::CreateImage(panel, "Card", {760, 620}, engine::Color(0.13f, 0.14f, 0.2f),
                                         engine::Shape::roundedBox);
    card->cornerRadius = 40;
    UiFactory::CreateText(card->gameObject(), "Title", "AD BREAK", 72, {700, 110}, engine::Color::White(),
                          {0, 210})
        ->bold = true;
    // The ring and the countdown text have the same offset in the card, which puts the number in
    // the middle of the ring.
    Image* ring = UiFactory::CreateImage(card->gameObject(), "Ring", {230, 230},
                                         engine::Color(1.0f, 0.75f, 0.1f), engine::Shape::ring, {0, -10});
    ring->thickness = 18;
    Text* count = UiFactory::CreateText(card->gameObject(), "Countdown", "", 110, {220, 200},
                                        engine::Color::White(), {0, -10});
    count->bold = true;
    UiFactory::CreateText(card->gameObject(), "Hint", "The ad starts in a moment", 40, {700, 70},
                          engine::Color(0.8f, 0.82f, 0.9f), {0, -220});
    // The popup gets its parts through these pointers. The counter panel is the ring alone: the
    // countdown text is its sibling under the card, not its child.
    popup->_panel = panel;
    popup->_textCountdown = count;
    popup->_counterPanel = ring->gameObject();
}

} // namespace

void BuildAdsLayer(engine::Scene& s, const AdsLayerConfig& c, engine::PrefsStore& prefs) {
    // Looks for a manager in this scene and for a registered instance, which may not be among the
    // scene's objects. Finding either one skips the whole layer, spinner and caps included.
    if (!s.FindAll<AdNetworksManager>().empty() || AdNetworksManager::instanceIfAny()) return;
    // Kept until the function returns: the components get their settings and their links to each
    // other after AddComponent, so they must not become active in between.
    auto hold = s.HoldActivation();
    engine::SceneObject* host = s.CreateObject("AdNetworksManager");
    auto* manager = host->AddComponent<AdNetworksManager>();
    manager->SetPrefs(prefs);
    // The pointer is shared, not the contents copied: what changes in the record later shows in
    // the config too.
    manager->settingsDefault = c.record;
    manager->autoInitialize = c.autoInitialize;
    manager->isShowBannerOverlay = c.isShowBannerOverlay;
    manager->isShowBannerOverlayAlways = c.isShowBannerOverlayAlways;
    manager->_isLog = c.isLog;
    manager->isMaxDebugging = c.isMaxDebugging;
    manager->_isNotReadyDebug = c.isNotReadyDebug;
    // Works one way: true is forced onto the record, while false leaves the flags the single units
    // got from the file. The records of the containers are not touched.
    if (c.record && c.isNotReadyDebug) c.record->SetNotReadyDebug(true);
    // The VPN initializer stands for the whole chain: when the scene already has one, the other
    // two steps are not created either.
    if (c.chainEnabled && s.FindAll<AdNetworksManagerVpnInitializer>().empty()) {
        auto* vpn = s.CreateObject("AdNetworksManagerVpnInitializer")
                        ->AddComponent<AdNetworksManagerVpnInitializer>();
        vpn->isAutoInitOnConditions = c.chainVpnAuto;
        vpn->SetManager(manager);
        s.CreateObject("AdNetworksGDPRInitializer")
            ->AddComponent<AdNetworksGDPRInitializer>()
            ->isAutoInitOnConditions = c.chainGdprAuto;
        auto* app = s.CreateObject("AdnetworksAppdependentInitializer")
                        ->AddComponent<AdnetworksAppdependentInitializer>();
        app->isAutoInitOnConditions = c.chainAppAuto;
        app->SetManager(manager);
        // Each of these may be null when the file has no such container.
        app->_settingsNone = c.containerNone;
        app->_settingsTandril = c.containerTandril;
        app->_settingsPelora = c.containerPelora;
        app->_settingsBoth = c.containerBoth;
    }
    if (c.capEnabled && s.FindAll<AdNetworksManagerCap>().empty()) {
        auto* cap = s.CreateObject("AdNetworksManagerCap")->AddComponent<AdNetworksManagerCap>();
        // The caps are given the manager's scene object, not the component, unlike the
        // initializers above.
        cap->managerToUse = host;
        cap->isMainAdsController = c.capIsMainAdsController;
        cap->isLog = c.capIsLog;
        cap->isWipeKeyEnabled = c.capIsWipeKeyEnabled;
    }
    // A popup already in the scene is kept as it is, and the spinner values of the config are then
    // not applied to it.
    if (s.FindAll<LoadingScreenPopup>().empty()) BuildSpinner(s, c);
    // The spinner the units show before a full-screen ad: the layer's own, or the one
    // the scene already had.
    for (auto* spinner : s.FindAll<LoadingScreenPopup>())
        if (!spinner->gameObject()->isTemplate()) {
            // The first popup that is not a template is taken, and the search ends there.
            manager->SetSpinner(spinner);
            break;
        }
}
