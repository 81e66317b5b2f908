#pragma once
// The continue offer after a lost game: the player may watch a rewarded video to
// go on. Persistent singleton; main thread only.
//
// The scene gives it the offer's panel object (the screens' one-more-chance panel,
// whose buttons call ChanceUse or ChanceFail); without one, Activate ends the run at
// once through the fail callback, as when no chance can be used, so a game over
// never waits for a panel that is not there. Log lines ("### [1MoreChance]: ") are
// written while isLog is set.
#include "core/SingletonMono.h"

#include <functional>
#include <string>

namespace engine {
class SceneObject;
}

namespace Zentrix::Scripts {

class OneMoreChanceController : public SingletonMono<OneMoreChanceController> {
  public:
    static constexpr const char* REMOTE_KEY_CONTINUEPERROUND = "continue_per_round";

    static constexpr const char* LOG_PREFIX = "### [1MoreChance]: ";
    // A count per run from this on means as many chances as wanted (999).
    static constexpr int INFINITE_FROM = 99;
    static constexpr int INFINITE_CHANCES = 999;

    bool _isUseOneMoreChance = true;
    bool _isInfiniteChances = false;
    int _chancesPerTry = 1;
    bool isLog = false;
    // Grants a chance without a video and without requiring a loaded one.
    bool _isDebugMode = false;
    // The offer's panel object, hidden until activated; optional for now.
    engine::Ref<engine::SceneObject> _panel;

    int chancesAvailable() const { return _chancesAvailable; }
    bool isChanceAvailable() const { return _isInfiniteChances || _chancesAvailable > 0; }
    bool isCanUseChance() const;

    // Stores both callbacks and opens the offer; exactly one of them is called later.
    void Activate(std::function<void()> onChance, std::function<void()> onFail);
    void Activate();
    void SetCallbacks(std::function<void()> onChance, std::function<void()> onFail);
    // The accept path: a rewarded video, then onChance when it was earned.
    void ChanceUse();
    // The decline path: onFail, then a full count for the next run.
    void ChanceFail();
    void ResetState();
    void DecreaseChancesConter() { --_chancesAvailable; }
    // The panel object is up.
    bool isPanelShown() const;

    void AwakeSingleton() override;
    void OnStart() override;

  private:
    void _SetChancesPerTry(int count);
    void HidePanel();
    void Log(const std::string& message) const;

    std::function<void()> _onChance, _onFail;
    int _chancesAvailable = 1;
};

} // namespace Zentrix::Scripts
