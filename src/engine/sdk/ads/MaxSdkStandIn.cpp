#include "engine/sdk/ads/MaxSdkStandIn.h"

#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <sstream>

namespace engine::sdk {

// ---- the mediation debugger's view ---------------------------------------------------
class MaxDebuggerView : public ComponentT<MaxDebuggerView> {
  public:
    MaxSdkStandIn* sdk = nullptr; // the stand-in that made the view; it outlives the view
    // Ad states change on the SDK thread, which must not touch UI, so the view pulls a fresh text
    // on the main thread each frame instead of being told of changes.
    void OnFrame() override {
        if (sdk && sdk->_debuggerText) sdk->_debuggerText->text = sdk->DebuggerText();
    }
};

// The banner strip follows screen changes (a resized window).
class MaxBannerView : public ComponentT<MaxBannerView> {
  public:
    void OnLateFrame() override {
        if (Screen::width() == _w && Screen::height() == _h && Screen::dpi() == _dpi) return;
        if (sdk) sdk->UpdateBannerView();
    }
    // Records the screen the strip was last laid out for. UpdateBannerView calls it after sizing;
    // without that, OnLateFrame would see a difference and lay the strip out again every frame.
    void Laid() {
        _w = Screen::width();
        _h = Screen::height();
        _dpi = Screen::dpi();
    }

    MaxSdkStandIn* sdk = nullptr; // the stand-in that made the view; it outlives the view

  private:
    // No real screen has these sizes, so a view that has not been laid out yet counts as changed.
    int _w = -1, _h = -1;
    float _dpi = -1;
};

namespace {

constexpr const char* LOG_PREFIX = "MaxSdkStandIn: ";

Color Grey(float v, float a = 1) {
    return Color(v, v, v, a);
}

// The drawn ads are kept across scene loads, like the SDK's own views.
ui::Canvas* NewCanvas(const char* name, int sortOrder) {
    // Null without a current scene, and callers must cope: the banner and the debugger give up
    // until asked again, while a full-screen ad runs its countdown undrawn.
    Scene* scene = Scene::Current();
    if (!scene) return nullptr;
    ui::Canvas* canvas = ui::UiFactory::CreateCanvas(*scene, name, sortOrder);
    scene->MarkPersistent(canvas->gameObject());
    return canvas;
}

} // namespace

const char* RewardOutcomeName(RewardOutcome outcome) {
    switch (outcome) {
    case RewardOutcome::granted:
        return "granted";
    case RewardOutcome::notGranted:
        return "notGranted";
    case RewardOutcome::rewardBeforeDisplay:
        return "rewardBeforeDisplay";
    case RewardOutcome::displayFailure:
        return "displayFailure";
    }
    // Reached only by a value outside the enum, for instance one cast from an integer.
    return "granted";
}

// Compares against RewardOutcomeName, so the two directions cannot drift apart. The match is
// exact: "notGranted" parses, "NotGranted" gives nullopt. A new outcome has to be added to this
// list as well as to the switch.
std::optional<RewardOutcome> ParseRewardOutcome(std::string_view name) {
    for (auto o : {RewardOutcome::granted, RewardOutcome::notGranted, RewardOutcome::rewardBeforeDisplay,
                   RewardOutcome::displayFailure})
        if (name == RewardOutcomeName(o)) return o;
    return std::nullopt;
}

IMaxSdk& MaxSdk() {
    return MaxSdkStandIn::Instance();
}

MaxSdkStandIn& MaxSdkStandIn::Instance() {
    // Built on first use and destroyed at program exit, where the destructor stops the thread.
    static MaxSdkStandIn standIn;
    return standIn;
}

MaxSdkStandIn::MaxSdkStandIn() : _thread("MaxSdk") {}

MaxSdkStandIn::~MaxSdkStandIn() {
    // Queued jobs hold a bare `this`, so the thread has to stop before the members go.
    _thread.Shutdown();
}

void MaxSdkStandIn::Configure(const MaxSdkStandInConfig& config) {
    // Affects later requests. A load already posted keeps the rates it was rolled with, and a
    // banner keeps its rates through all its refreshes; an ad on screen, however, reads
    // rewardOutcome and autoClose when its countdown ends.
    _config = config;
}

void MaxSdkStandIn::Shutdown() {
    _thread.Shutdown();
}

bool MaxSdkStandIn::OnSdkThread() const {
    return _thread.IsCurrent();
}

// A new engine (or Reset) starts the stand-in afresh: what was queued for the old
// one is dropped.
void MaxSdkStandIn::CheckEngine() {
    if (_engineGeneration != Time::generation()) Restart();
}

// Order matters: the thread stops first, so no old job can write into the cleared table or use
// _workerRandom while it is reseeded. Event subscribers and the script settings survive this; only
// Reset drops them.
void MaxSdkStandIn::Restart() {
    _thread.Shutdown();
    {
        std::lock_guard lock(_mutex);
        _ads.clear();
        _initialized = _initRequested = _consent = false;
    }
    _engineGeneration = Time::generation();
    Engine* engine = Engine::Current();
    // Without an engine the seed is 1, so runs stay repeatable.
    const std::uint64_t seed = engine ? engine->seed() : 1;
    // Two separate streams, one per thread, so the timing of banner jobs cannot disturb the rolls
    // made on the main thread. The products wrap, which is well defined for unsigned values; seed
    // 0 still gives two different starts, 0xad5 and 0xba7.
    _random.seed(seed * 0x9E3779B97F4A7C15ull + 0xad5);
    _workerRandom.seed(seed * 0xD1B54A32D192ED03ull + 0xba7); // the thread is stopped here
    _fullScreen.reset();
    if (engine && engine->foregroundActivity() == this) engine->SetForegroundActivity(nullptr);
}

void MaxSdkStandIn::Reset() {
    Restart();
    for (Ref<SceneObject>* view : {&_bannerView, &_debuggerView})
        if (*view) (*view)->scene()->Destroy(view->Get());
    _bannerViewId.clear();
    _scriptShows = false;
    _showRequests = 0;
    _callbacks.OnSdkInitializedEvent.Clear();
    auto& b = _callbacks.Banner;
    // The array needs elements of one type, so the events that also carry an error code or a
    // reward are cleared one by one.
    for (auto* e : {&b.OnAdLoadedEvent, &b.OnAdClickedEvent, &b.OnAdExpandedEvent, &b.OnAdCollapsedEvent})
        e->Clear();
    b.OnAdLoadFailedEvent.Clear();
    auto& i = _callbacks.Interstitial;
    for (auto* e : {&i.OnAdLoadedEvent, &i.OnAdDisplayedEvent, &i.OnAdClickedEvent, &i.OnAdHiddenEvent})
        e->Clear();
    i.OnAdLoadFailedEvent.Clear();
    i.OnAdDisplayFailedEvent.Clear();
    auto& r = _callbacks.Rewarded;
    for (auto* e : {&r.OnAdLoadedEvent, &r.OnAdDisplayedEvent, &r.OnAdHiddenEvent, &r.OnAdClickedEvent})
        e->Clear();
    r.OnAdLoadFailedEvent.Clear();
    r.OnAdDisplayFailedEvent.Clear();
    r.OnAdReceivedRewardEvent.Clear();
}

// For the main thread only: CheckEngine may stop the SDK thread, which a job must not do to
// itself. Checking here also keeps a new job out of the old engine's queue. A negative delay
// counts as 0.
void MaxSdkStandIn::Post(double delaySeconds, std::function<void()> job) {
    CheckEngine();
    _thread.Post(std::move(job), std::max(0.0, delaySeconds));
}

void MaxSdkStandIn::PostOnSdkThread(std::function<void()> job) {
    Post(0, std::move(job));
}

double MaxSdkStandIn::Roll() {
    // The result is at least 0 and below 1, so with a `<` test a rate of 0 never hits and a rate
    // of 1 always does.
    return std::uniform_real_distribution<double>(0.0, 1.0)(_random);
}

// ---- initialisation and consent ------------------------------------------------------

bool MaxSdkStandIn::IsInitialized() const {
    const_cast<MaxSdkStandIn*>(this)->CheckEngine();
    std::lock_guard lock(_mutex);
    return _initialized;
}

void MaxSdkStandIn::InitializeSdk() {
    CheckEngine();
    {
        std::lock_guard lock(_mutex);
        if (_initRequested) return;
        // Set at once rather than when the job runs, so a second call during the delay is ignored
        // too and the event is raised once until a restart.
        _initRequested = true;
    }
    SdkConfiguration configuration{_config.consentDialogState};
    Post(_config.initSeconds, [this, configuration] {
        {
            std::lock_guard lock(_mutex);
            _initialized = true;
        }
        // Raised after the flag is set and the lock released, so a subscriber finds the SDK
        // initialised and may call methods that take the lock.
        _callbacks.OnSdkInitializedEvent.Raise(configuration);
    });
}

void MaxSdkStandIn::SetHasUserConsent(bool consent) {
    CheckEngine();
    std::lock_guard lock(_mutex);
    _consent = consent;
}

bool MaxSdkStandIn::hasUserConsent() const {
    std::lock_guard lock(_mutex);
    return _consent;
}

// ---- loading ---------------------------------------------------------------------------

void MaxSdkStandIn::RequestLoad(Kind kind, const std::string& id) {
    CheckEngine();
    const double fill = _config.fillRate, failure = _config.loadFailureRate;
    // Outcomes are rolled on the main thread, in request order.
    const bool failed = Roll() < failure;
    // The second roll is made only if the first did not fail. With a failure rate of 0.1 and a
    // fill rate of 0.9, a roll of 0.05 is a network error, while 0.5 followed by 0.95 is no fill;
    // in all 0.9 * 0.9 = 81% of loads succeed.
    const bool filled = !failed && Roll() < fill;
    {
        std::lock_guard lock(_mutex);
        // Creates the entry on the first request for this identifier. Each request is counted,
        // even one made while the ad is loaded or on screen.
        Ad& ad = _ads[id];
        ad.kind = kind;
        ++ad.requests;
        // An ad on screen or already loaded stays as it is until the answer.
        if (ad.state != AdState::showing && ad.state != AdState::loaded) ad.state = AdState::loading;
    }
    Post(_config.latencySeconds, [this, kind, id, failed, filled] {
        {
            std::lock_guard lock(_mutex);
            Ad& ad = _ads[id];
            // The ad may have been shown since the request, so its state is looked at again here.
            // This return and the next one also skip the event; a filled answer for an ad that is
            // already loaded does raise the loaded event again.
            if (ad.state == AdState::showing) return;           // the ad on screen stays as it is
            if (ad.state == AdState::loaded && !filled) return; // a loaded ad is kept
            ad.state = filled ? AdState::loaded : AdState::failed;
        }
        const int code = failed ? ERROR_NETWORK : ERROR_NO_FILL;
        if (kind == Kind::interstitial) {
            if (filled)
                _callbacks.Interstitial.OnAdLoadedEvent.Raise(id);
            else
                _callbacks.Interstitial.OnAdLoadFailedEvent.Raise(id, code);
        } else {
            if (filled)
                _callbacks.Rewarded.OnAdLoadedEvent.Raise(id);
            else
                _callbacks.Rewarded.OnAdLoadFailedEvent.Raise(id, code);
        }
    });
}

void MaxSdkStandIn::LoadInterstitial(const std::string& id) {
    RequestLoad(Kind::interstitial, id);
}

void MaxSdkStandIn::LoadRewardedAd(const std::string& id) {
    RequestLoad(Kind::rewarded, id);
}

int MaxSdkStandIn::loadRequests(const std::string& id) const {
    std::lock_guard lock(_mutex);
    // Uses find, not [], so asking about an unknown identifier does not add it to the debugger's
    // list.
    auto it = _ads.find(id);
    return it == _ads.end() ? 0 : it->second.requests;
}

// ---- banners ---------------------------------------------------------------------------

void MaxSdkStandIn::CreateBanner(const std::string& id, BannerPosition position) {
    CheckEngine();
    std::uint64_t generation;
    {
        std::lock_guard lock(_mutex);
        Ad& ad = _ads[id];
        ad.kind = Kind::banner;
        ad.position = position;
        ad.state = AdState::loading;
        ++ad.requests;
        // A new generation cuts off the load chain of an earlier creation: with creations numbered
        // 1 and 2, the job holding 1 stops at its check and only one refresh chain goes on. The
        // placement and the visible flag are kept from before.
        generation = ++ad.generation;
    }
    ScheduleBannerLoad(id, generation, _config.latencySeconds);
}

void MaxSdkStandIn::ScheduleBannerLoad(const std::string& id, std::uint64_t generation, double delay) {
    // Copied on the main thread so that the job never reads _config, which Configure may replace
    // meanwhile.
    const BannerRates rates{_config.fillRate, _config.loadFailureRate, _config.bannerRefreshSeconds};
    Post(delay, [this, id, generation, rates] { BannerLoadJob(id, generation, rates); });
}

// On the stand-in's thread: one load of a created banner, then the next refresh.
void MaxSdkStandIn::BannerLoadJob(const std::string& id, std::uint64_t generation, BannerRates rates) {
    // Uses _workerRandom, not Roll(), because _random belongs to the main thread.
    std::uniform_real_distribution<double> roll(0.0, 1.0);
    const bool failed = roll(_workerRandom) < rates.loadFailureRate;
    const bool filled = !failed && roll(_workerRandom) < rates.fillRate;
    {
        std::lock_guard lock(_mutex);
        auto it = _ads.find(id);
        // Returning here also ends the refresh chain, since the next load is posted only at the
        // end of the job.
        if (it == _ads.end() || it->second.generation != generation) return; // destroyed since
        // A failed refresh leaves the state alone, so a banner that has loaded once stays on
        // screen.
        if (filled) it->second.state = AdState::loaded;
    }
    if (filled)
        _callbacks.Banner.OnAdLoadedEvent.Raise(id);
    else
        _callbacks.Banner.OnAdLoadFailedEvent.Raise(id, failed ? ERROR_NETWORK : ERROR_NO_FILL);
    if (rates.refreshSeconds > 0)
        _thread.Post([this, id, generation, rates] { BannerLoadJob(id, generation, rates); },
                     rates.refreshSeconds);
}

// The width is ignored: UpdateBannerView works it out from BANNER_WIDTH_DP and the screen.
void MaxSdkStandIn::SetBannerWidth(const std::string&, float) {}

void MaxSdkStandIn::SetBannerPlacement(const std::string& id, const std::string& placement) {
    CheckEngine();
    std::lock_guard lock(_mutex);
    // May come before CreateBanner, which keeps the placement; DestroyBanner drops it.
    _ads[id].placement = placement;
}

void MaxSdkStandIn::ShowBanner(const std::string& id) {
    CheckEngine();
    {
        std::lock_guard lock(_mutex);
        auto it = _ads.find(id);
        if (it == _ads.end() || it->second.kind != Kind::banner) {
            LogWarning(std::string(LOG_PREFIX) + "show of a banner that was not created: " + id);
            return;
        }
        // Remembered even if the banner has not loaded yet; the strip then appears at the first
        // UpdateBannerView after the load.
        it->second.bannerVisible = true;
    }
    // There is one strip for all banners, and the one shown last owns it. Hiding or destroying
    // another banner therefore leaves the strip as it is.
    _bannerViewId = id;
    UpdateBannerView();
}

void MaxSdkStandIn::HideBanner(const std::string& id) {
    CheckEngine();
    {
        std::lock_guard lock(_mutex);
        auto it = _ads.find(id);
        if (it != _ads.end()) it->second.bannerVisible = false;
    }
    UpdateBannerView();
}

void MaxSdkStandIn::DestroyBanner(const std::string& id) {
    CheckEngine();
    {
        std::lock_guard lock(_mutex);
        auto it = _ads.find(id);
        if (it != _ads.end() && it->second.kind == Kind::banner) {
            // The entry is reset but not erased, because the generation must keep growing. Created
            // as 3, destroyed as 4 and created again as 5, a late job holding 3 matches nothing;
            // starting over could bring an old number back to life. The request count is kept as
            // well.
            const auto generation = it->second.generation + 1;
            const int requests = it->second.requests;
            it->second = Ad{};
            it->second.kind = Kind::banner;
            it->second.generation = generation;
            it->second.requests = requests;
        }
    }
    UpdateBannerView();
}

std::string MaxSdkStandIn::bannerShowing() const {
    return _bannerView && _bannerView->activeSelf() ? _bannerViewId : std::string();
}

// The strip shows while its banner is created, loaded at least once and shown.
void MaxSdkStandIn::UpdateBannerView() {
    // The lock covers only this read of the table; the UI work below runs without it, so the SDK
    // thread is not held up by drawing.
    bool visible = false;
    BannerPosition position = BannerPosition::BottomCenter;
    {
        std::lock_guard lock(_mutex);
        auto it = _ads.find(_bannerViewId);
        if (it != _ads.end()) {
            visible = it->second.bannerVisible && it->second.state == AdState::loaded;
            position = it->second.position;
        }
    }
    if (!visible) {
        // Hidden, not destroyed: the same strip is used again for the next show.
        if (_bannerView) _bannerView->SetActive(false);
        return;
    }
    const float px = Screen::pixelsPerDp();
    const bool top = position == BannerPosition::TopCenter;
    if (!_bannerView) {
        ui::Canvas* canvas = NewCanvas("MaxBanner", BANNER_SORT_ORDER);
        if (!canvas) return;
        auto* scaler = canvas->GetComponent<ui::CanvasScaler>();
        // One canvas unit is one screen pixel here, so the dp sizes below need only be multiplied
        // by px.
        scaler->uiScaleMode = ui::CanvasScaler::ScaleMode::constantPixelSize;
        scaler->scaleFactor = 1;
        canvas->gameObject()->AddComponent<MaxBannerView>()->sdk = this;
        _bannerView = canvas->gameObject();
        // Built once with 1 by 1 placeholders; the real sizes are set below on every update, as
        // the screen or the position may have changed.
        ui::Button* strip =
            ui::UiFactory::CreateButton(canvas->gameObject(), "Ad/Banner", {1, 1}, Grey(0.93f));
        strip->transition = ui::Button::Transition::none;
        strip->onClick.AddListener([this] {
            // Read at the click, not when the strip is built, because the strip may serve another
            // banner by then. The job gets its own copy, as the field belongs to the main thread.
            const std::string id = _bannerViewId;
            Post(0, [this, id] { _callbacks.Banner.OnAdClickedEvent.Raise(id); });
        });
        auto* badge =
            ui::UiFactory::CreateImage(strip->gameObject(), "Badge", {1, 1}, Color(1.0f, 0.75f, 0.1f));
        // Lets a tap on the badge through to the strip's button.
        badge->raycastTarget = false;
        ui::UiFactory::CreateText(badge->gameObject(), "Label", "Ad", 12, {1, 1}, Grey(0.1f))->bold = true;
        ui::UiFactory::CreateText(strip->gameObject(), "Label", "Test banner · Zentrix ads stand-in", 15,
                                  {1, 1}, Grey(0.2f));
    }
    // Sizes in dp on the current screen; a banner never spans more than its width.
    auto* strip = _bannerView->GetComponentInChildren<ui::Button>(true);
    auto* rt = strip->GetComponent<ui::RectTransform>();
    rt->sizeDelta = {std::min(BANNER_WIDTH_DP * px, static_cast<float>(Screen::width())),
                     BANNER_HEIGHT_DP * px};
    // Anchor and pivot share the same edge, y = 1 at the top or 0 at the bottom, so a zero offset
    // puts the strip flush against it and wholly on screen.
    rt->anchorMin = rt->anchorMax = {0.5f, top ? 1.0f : 0.0f};
    rt->pivot = {0.5f, top ? 1.0f : 0.0f};
    rt->anchoredPosition = {0, 0};
    // Children are found by the names given when the strip was built; renaming one there would
    // leave it at its placeholder size. With px = 2 and a strip 640 wide, the badge is 68 by 36 at
    // x = -320 + 48 = -272, and the label is 480 wide at x = 48.
    for (auto* child : strip->gameObject()->children()) {
        auto* crt = child->GetComponent<ui::RectTransform>();
        if (child->name() == "Badge") {
            crt->sizeDelta = {34 * px, 18 * px};
            crt->anchoredPosition = {-rt->sizeDelta.x / 2 + 24 * px, 0};
            auto* label = child->GetComponentInChildren<ui::Text>(true);
            label->GetComponent<ui::RectTransform>()->sizeDelta = crt->sizeDelta;
            label->fontSize = 12 * px;
        } else if (child->name() == "Label") {
            crt->sizeDelta = {rt->sizeDelta.x - 80 * px, 40 * px};
            crt->anchoredPosition = {24 * px, 0};
            child->GetComponent<ui::Text>()->fontSize = 15 * px;
        }
    }
    _bannerView->GetComponent<MaxBannerView>()->Laid();
    _bannerView->SetActive(true);
}

// ---- full-screen ads -----------------------------------------------------------------

std::string MaxSdkStandIn::KindName(Kind kind) {
    switch (kind) {
    case Kind::banner:
        return "banner";
    case Kind::interstitial:
        return "interstitial";
    case Kind::rewarded:
        return "rewarded";
    }
    return "banner";
}

const char* MaxSdkStandIn::StateName(AdState state) {
    switch (state) {
    case AdState::none:
        return "none";
    case AdState::loading:
        return "loading";
    case AdState::loaded:
        return "loaded";
    case AdState::showing:
        return "showing";
    case AdState::failed:
        return "failed";
    }
    return "none";
}

void MaxSdkStandIn::ShowInterstitial(const std::string& id, const std::string& placement) {
    ShowFullScreen(Kind::interstitial, id, placement);
}

void MaxSdkStandIn::ShowRewardedAd(const std::string& id, const std::string& placement) {
    ShowFullScreen(Kind::rewarded, id, placement);
}

void MaxSdkStandIn::ShowFullScreen(Kind kind, const std::string& id, const std::string& placement) {
    CheckEngine();
    ++_showRequests;
    // With _scriptShows set, a show is only counted: no roll, no ad and no event.
    if (_scriptShows) return;
    bool loaded = false;
    {
        std::lock_guard lock(_mutex);
        auto it = _ads.find(id);
        loaded = it != _ads.end() && it->second.kind == kind && it->second.state == AdState::loaded;
    }
    // Rolled even if the ad is not loaded, so later rolls depend on how many shows were asked for,
    // not on how they went.
    const bool rollFailed = Roll() < _config.showFailureRate;
    const bool outcomeFailed =
        kind == Kind::rewarded && _config.rewardOutcome == RewardOutcome::displayFailure;
    Engine* engine = Engine::Current();
    if (!loaded || rollFailed || outcomeFailed || _fullScreen || !engine) {
        // An ad that is not loaded, or is already on screen, reports ERROR_NOT_READY (-24) and
        // keeps its state. A loaded one refused by the roll, the outcome or another ad on screen
        // reports ERROR_DISPLAY (-23) and has to be loaded again.
        const int code = loaded ? ERROR_DISPLAY : ERROR_NOT_READY;
        if (loaded) {
            std::lock_guard lock(_mutex);
            _ads[id].state = AdState::none; // a failed display uses the ad up
        }
        Post(0, [this, kind, id, code] {
            if (kind == Kind::interstitial)
                _callbacks.Interstitial.OnAdDisplayFailedEvent.Raise(id, code);
            else
                _callbacks.Rewarded.OnAdDisplayFailedEvent.Raise(id, code);
        });
        return;
    }
    {
        std::lock_guard lock(_mutex);
        // The lock was let go after the check, but the answer to a load keeps a loaded ad loaded,
        // so it is still there to show.
        _ads[id].state = AdState::showing;
        _ads[id].placement = placement;
    }
    FullScreen fs;
    fs.kind = kind;
    fs.id = id;
    fs.left = _config.adSeconds;
    ui::Canvas* canvas = NewCanvas("MaxFullScreenAd", FULLSCREEN_SORT_ORDER);
    if (canvas) {
        SceneObject* root = canvas->gameObject();
        fs.root = root;
        // The backdrop takes every touch: nothing of the game is reachable.
        ui::UiFactory::CreateBackdrop(root, "Backdrop", Grey(0.06f));
        auto* card = ui::UiFactory::CreateImage(root, "Card", {900, 1300}, Grey(0.97f), Shape::roundedBox);
        card->cornerRadius = 48;
        SceneObject* c = card->gameObject();
        auto* badge = ui::UiFactory::CreateImage(c, "Badge", {260, 84}, Color(1.0f, 0.75f, 0.1f),
                                                 Shape::roundedBox, {0, 540});
        badge->cornerRadius = 20;
        ui::UiFactory::CreateText(badge->gameObject(), "Label", "TEST AD", 46, {240, 80}, Grey(0.1f))->bold =
            true;
        const std::string kindText = kind == Kind::rewarded ? "Rewarded video" : "Interstitial";
        ui::UiFactory::CreateText(c, "Kind", kindText, 84, {820, 120}, Grey(0.12f), {0, 380})->bold = true;
        ui::UiFactory::CreateText(c, "Identifier", "unit " + id, 40, {820, 60}, Grey(0.45f), {0, 280});
        ui::UiFactory::CreateText(c, "Note", "Zentrix ads stand-in", 40, {820, 60}, Grey(0.45f), {0, 220});
        auto* ring = ui::UiFactory::CreateImage(c, "Ring", {300, 300}, Color(0.2f, 0.55f, 1.0f), Shape::ring,
                                                {0, -20});
        ring->thickness = 22;
        fs.countdown = ui::UiFactory::CreateText(c, "Countdown", "", 120, {280, 200}, Grey(0.12f), {0, -20});
        fs.countdown->bold = true;
        fs.hint = ui::UiFactory::CreateText(c, "Hint", "", 44, {820, 70}, Grey(0.35f), {0, -250});
        ui::Button* click = ui::UiFactory::CreateButton(c, "Ad/Click", {700, 150}, Color(0.2f, 0.55f, 1.0f),
                                                        "LEARN MORE", 54, {0, -470});
        click->onClick.AddListener([this] { Click(); });
        ui::Button* close =
            ui::UiFactory::CreateButton(root, "Ad/Close", {150, 150}, Grey(0.97f), "X", 72, {0, 0});
        auto* crt = close->GetComponent<ui::RectTransform>();
        crt->anchorMin = crt->anchorMax = {1, 1};
        crt->anchoredPosition = {-110, -110};
        // Dark ink on the light tile: the cross reads against it (contrast about 17:1).
        if (Transform* label = close->gameObject()->transform.Find("Label"))
            label->gameObject()->GetComponent<ui::Text>()->color = Grey(0.1f);
        close->onClick.AddListener([this] { Close(); });
        // Hidden until Step ends the countdown, so a player cannot leave early.
        close->gameObject()->SetActive(false);
        fs.close = close->gameObject();
        fs.countdown->text = std::to_string(static_cast<int>(std::ceil(fs.left)));
        ShowCountdown(fs);
    }
    // Must be set before SetForegroundActivity below: Step takes an empty _fullScreen to mean that
    // no ad is running and gives the foreground back.
    _fullScreen = std::move(fs);
    const bool rewardFirst =
        kind == Kind::rewarded && _config.rewardOutcome == RewardOutcome::rewardBeforeDisplay;
    // Both events are raised in one job, so the reward is sure to come before the display. Step
    // then adds no second reward, because it pays only for the outcome `granted`.
    Post(0, [this, kind, id, rewardFirst] {
        if (rewardFirst) _callbacks.Rewarded.OnAdReceivedRewardEvent.Raise(id, MaxReward{});
        if (kind == Kind::interstitial)
            _callbacks.Interstitial.OnAdDisplayedEvent.Raise(id);
        else
            _callbacks.Rewarded.OnAdDisplayedEvent.Raise(id);
    });
    engine->SetForegroundActivity(this);
}

// Runs the ad on screen: counts down in real seconds, then reveals the close button, pays the
// reward if there is one and, with autoClose, ends the ad. After the end it does nothing until the
// ad is closed.
void MaxSdkStandIn::Step(float realStep) {
    if (!_fullScreen) {
        if (auto* e = Engine::Current()) e->SetForegroundActivity(nullptr);
        return;
    }
    FullScreen& fs = *_fullScreen;
    if (fs.ended) return;
    fs.left -= realStep;
    // The tolerance absorbs rounding left by many small subtractions, so a remainder such as 1e-12
    // does not cost another frame.
    if (fs.left > 1e-9) {
        ShowCountdown(fs);
        return;
    }
    fs.left = 0;
    // Set before ShowCountdown, which picks the number 0 and the closing hint by this flag.
    fs.ended = true;
    ShowCountdown(fs);
    if (fs.close) fs.close->SetActive(true);
    if (fs.kind == Kind::rewarded && _config.rewardOutcome == RewardOutcome::granted) {
        fs.rewardGranted = true;
        const std::string id = fs.id;
        Post(0, [this, id] { _callbacks.Rewarded.OnAdReceivedRewardEvent.Raise(id, MaxReward{}); });
    }
    // Comes last because EndFullScreen empties _fullScreen and leaves `fs` dangling; it also posts
    // the hidden event after the reward.
    if (_config.autoClose) EndFullScreen(false);
}

// The ring's number and the line under it: "Ad ends in N" while an interstitial
// counts (a rewarded ad asks to be watched to the end), then that it may be closed.
void MaxSdkStandIn::ShowCountdown(FullScreen& fs) {
    // Rounds up, so 2.3 seconds left reads 3 and 0.4 reads 1. Taking off 1e-9 keeps 2.0000000005
    // at 2 instead of 3, and the minimum of 1 matters for an ad of zero length, which shows 1
    // until its first step.
    const int seconds = fs.ended ? 0 : std::max(1, static_cast<int>(std::ceil(fs.left - 1e-9)));
    if (fs.countdown) fs.countdown->text = std::to_string(seconds);
    if (!fs.hint) return;
    if (fs.ended)
        fs.hint->text = "You can close the ad now";
    else if (fs.kind == Kind::rewarded)
        fs.hint->text = "Watch to the end for your reward";
    else
        fs.hint->text = "Ad ends in " + std::to_string(seconds);
}

// Refused, with false, while the countdown still runs.
bool MaxSdkStandIn::Close() {
    if (!_fullScreen || !_fullScreen->ended) return false;
    EndFullScreen(false);
    return true;
}

// Skips the countdown. The hidden event still follows, but an ad cut short pays no reward at its
// end, since only Step grants that.
bool MaxSdkStandIn::CloseNow() {
    if (!_fullScreen) return false;
    EndFullScreen(false);
    return true;
}

// Works during the countdown and after it, and leaves the ad open.
bool MaxSdkStandIn::Click() {
    if (!_fullScreen) return false;
    const Kind kind = _fullScreen->kind;
    const std::string id = _fullScreen->id;
    Post(0, [this, kind, id] {
        if (kind == Kind::interstitial)
            _callbacks.Interstitial.OnAdClickedEvent.Raise(id);
        else
            _callbacks.Rewarded.OnAdClickedEvent.Raise(id);
    });
    return true;
}

void MaxSdkStandIn::EndFullScreen(bool) {
    // Needs an ad on screen, which each caller has checked. It is moved out and cleared before its
    // objects are destroyed, so a repeated close finds nothing to end.
    FullScreen fs = std::move(*_fullScreen);
    _fullScreen.reset();
    if (fs.root) fs.root->scene()->Destroy(fs.root.Get());
    {
        std::lock_guard lock(_mutex);
        // The ad is used up; showing it again takes a new load.
        _ads[fs.id].state = AdState::none;
    }
    const Kind kind = fs.kind;
    const std::string id = fs.id;
    Post(0, [this, kind, id] {
        if (kind == Kind::interstitial)
            _callbacks.Interstitial.OnAdHiddenEvent.Raise(id);
        else
            _callbacks.Rewarded.OnAdHiddenEvent.Raise(id);
    });
    if (auto* e = Engine::Current()) e->SetForegroundActivity(nullptr);
}

std::string MaxSdkStandIn::showingKind() const {
    return _fullScreen ? KindName(_fullScreen->kind) : std::string();
}

std::string MaxSdkStandIn::showingIdentifier() const {
    return _fullScreen ? _fullScreen->id : std::string();
}

double MaxSdkStandIn::countdownLeft() const {
    return _fullScreen ? _fullScreen->left : 0;
}

// ---- mediation debugger --------------------------------------------------------------

std::string MaxSdkStandIn::DebuggerText() const {
    std::ostringstream out;
    // Held for the whole text, because a job on the SDK thread may change the table during the
    // loop. Callers must not already hold _mutex.
    std::lock_guard lock(_mutex);
    out << "SDK " << (_initialized ? "initialised" : "not initialised") << ", consent "
        << (_consent ? "True" : "False") << "\n";
    for (const auto& [id, ad] : _ads)
        out << KindName(ad.kind) << "  " << id << "  " << StateName(ad.state) << "  (" << ad.requests
            << " requests)\n";
    return out.str();
}

void MaxSdkStandIn::ShowMediationDebugger() {
    // Built on the first call and only hidden by its close button, so later calls just bring it
    // back.
    if (_debuggerView) {
        _debuggerView->SetActive(true);
        return;
    }
    ui::Canvas* canvas = NewCanvas("MaxMediationDebugger", DEBUGGER_SORT_ORDER);
    if (!canvas) return;
    SceneObject* root = canvas->gameObject();
    _debuggerView = root;
    root->AddComponent<MaxDebuggerView>()->sdk = this;
    ui::UiFactory::CreateBackdrop(root, "Backdrop", Color(0, 0, 0, 0.85f));
    ui::UiFactory::CreateText(root, "Title", "Mediation debugger", 64, {1000, 100}, Color::White(), {0, 820})
        ->bold = true;
    _debuggerText =
        ui::UiFactory::CreateText(root, "Units", DebuggerText(), 36, {1000, 1300}, Color::White());
    _debuggerText->wrap = true;
    _debuggerText->verticalAlignment = ui::Text::VerticalAlign::top;
    ui::Button* close =
        ui::UiFactory::CreateButton(root, "Ad/DebuggerClose", {400, 130}, Grey(0.9f), "CLOSE", 52, {0, -820});
    close->onClick.AddListener([this] {
        if (_debuggerView) _debuggerView->SetActive(false);
    });
}

} // namespace engine::sdk
