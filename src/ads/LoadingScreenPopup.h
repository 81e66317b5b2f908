#pragma once
// The spinner popup shown before a full-screen ad: an optional ad-break countdown,
// then up to 4 s of real time waiting for the unit to be loaded, and then either the
// unit's show action or its fail action. While its panel is visible it may stop the
// game's time. One instance, kept across scene loads. Main thread only; all its
// timing is unscaled (real) time.
#include "core/SingletonMono.h"
#include "engine/scene/Component.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class SceneObject;
namespace ui {
class Text;
}
} // namespace engine

namespace AdNetworks {
class AdUnit;
}

// One timing, optionally read from the remote configuration.
class AdsLoadingScreenRemoteTiming {
  public:
    AdsLoadingScreenRemoteTiming() = default;
    explicit AdsLoadingScreenRemoteTiming(std::string defaultRemoteKey)
        : RemoteKeyDefault(std::move(defaultRemoteKey)) {}
    std::string RemoteKeyDefault;
    float _timing = 2.5f;
    bool _isRemote = false;
    std::string _keyRemote;

    float timing() const;
};

class AdsLoadingScreenTimings {
  public:
    AdsLoadingScreenRemoteTiming _timeToShow;
    AdsLoadingScreenRemoteTiming _startingCount;

    float timeToShow() const { return _timeToShow.timing(); }
    // Rounded to the nearest integer, halves to the even neighbour.
    int startingCount() const;
};

class LoadingScreenPopup : public SingletonMono<LoadingScreenPopup, SingletonKind::adopted> {
  public:
    static constexpr float _timeToShow = 4.0f;

    // ---- configured ----
    AdsLoadingScreenTimings _timings;
    bool isSetLegacy = true;
    float _timeAdsBreakCounting = 2.5f;
    int _adsBreakCountingTicks = 3;
    engine::Ref<engine::SceneObject> _panel;
    engine::Ref<engine::ui::Text> _textCountdown;
    engine::Ref<engine::SceneObject> _counterPanel;
    bool _isTimeStop = true;

    // Set by the ads manager before each full-screen show.
    bool isAdsBreak = false;

    // instance(): the popup, or nullptr (the first one created, else the first loaded).

    // Remembers the unit and both callbacks (replacing earlier ones); when already
    // running only restarts the phase timer.
    void Show(std::shared_ptr<AdNetworks::AdUnit> unit, std::function<void()> onShow,
              std::function<void()> onFail);
    // Ends a running popup without running either callback.
    void Hide();
    void SetTimings(const AdsLoadingScreenTimings* timings);
    bool State() const;
    void SetState(bool visible);
    float TimeSinceShowed() const;
    bool isShowing() const { return _isShowing; }
    float countdownLength() const;
    int countdownStart() const;
    // The number the countdown shows now (0 when not counting).
    int countdownValue() const { return _countdownValue; }

    void AwakeSingleton() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnCloned(const engine::CloneMap& map) override;

  private:
    engine::Task Showing(float preShow);
    const AdsLoadingScreenTimings& activeTimings() const;
    void HideNow();

    std::optional<AdsLoadingScreenTimings> _timingsCurrent;
    std::weak_ptr<AdNetworks::AdUnit> _adUnit;
    std::function<void()> _actionOnShow, _onFail;
    bool _isShowing = false;
    bool _decided = false; // the show action ran; the panel waits for the ad to end
    float timer = 0;
    float timeEnabled = 0;
    float _timescale = 1;
    int _countdownValue = 0;
    engine::TaskHandle _task = 0;
};
