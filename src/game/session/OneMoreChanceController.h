#pragma once
// The continue offer after a lost game: the player may watch a rewarded video to
// go on. Persistent singleton; main thread only.
//
// Until the offer's panel exists (it comes with the screens), Activate ends the
// run at once through the fail callback, as when no chance can be used. A scene
// that provides a panel object gets it shown, and its buttons call ChanceUse or
// ChanceFail.
#include "core/SingletonMono.h"

#include <functional>

namespace engine {
class SceneObject;
}

namespace Zentrix::Scripts {

class OneMoreChanceController : public SingletonMono<OneMoreChanceController> {
  public:
    static constexpr const char* REMOTE_KEY_CONTINUEPERROUND = "continue_per_round";

    bool _isUseOneMoreChance = true;
    int _chancesPerTry = 1;
    // Grants a chance without a video and without requiring a loaded one.
    bool _isDebugMode = false;
    // The offer's panel object, hidden until activated; optional for now.
    engine::Ref<engine::SceneObject> _panel;

    int chancesAvailable() const { return _chancesAvailable; }
    bool isChanceAvailable() const { return _chancesAvailable > 0; }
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

    void AwakeSingleton() override;

  private:
    void HidePanel();

    std::function<void()> _onChance, _onFail;
    int _chancesAvailable = 1;
};

} // namespace Zentrix::Scripts
