#pragma once
// Shows the platform's own dialog boxes, one at a time: a request made while a dialog
// is up, or less than TIME_DELAY seconds of game time after the last one appeared or
// closed, waits in a queue and is shown later, in order. Persistent singleton; main
// thread only. Every callback may be empty and runs once, on the main thread, before
// the controller's closing step; callbacks may request further dialogs.
#include "core/SingletonMono.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

// One button of a custom dialog: its label and what pressing it does (may be empty).
struct NativePopupAction {
    std::string buttonText;
    std::function<void()> action;
};

class MobileNativePopupsController : public SingletonMono<MobileNativePopupsController> {
  public:
    // Minimum gap between dialogs, seconds of game time.
    static constexpr float TIME_DELAY = 0.3f;

    // A dialog of this controller is on screen, or closed less than TIME_DELAY ago.
    static bool isShowingNow() { return _isShowingNow; }

    // Game time when the last dialog was shown or closed.
    float timeShow = -1000;

    // One button `btText` → onAction; closing without it (back key) → onDismiss.
    void ShowMessage(const std::string& title, const std::string& message, const std::string& btText,
                     std::function<void()> onAction = {}, std::function<void()> onDismiss = {});
    // Two buttons, in order; closing without one → onDismiss.
    void ShowDialog(const std::string& title, const std::string& message, const std::string& btOne,
                    const std::string& btTwo, std::function<void()> onActionFirst = {},
                    std::function<void()> onActionSecond = {}, std::function<void()> onDismiss = {});
    // One button per action, in order; closing without one → onDismiss.
    void ShowCustom(const std::string& title, const std::string& message,
                    std::vector<NativePopupAction> actions, std::function<void()> onDismiss = {});
    // The rate dialog: btRate opens appLink() and then runs onRate; closing it without a
    // button runs nothing beyond the closing step.
    void ShowRate(const std::string& title, const std::string& message, const std::string& btRate,
                  const std::string& btCancell, const std::string& btLater, std::function<void()> onRate = {},
                  std::function<void()> onCancelled = {}, std::function<void()> onLater = {});

    // The store's page of this application: the store base address followed by
    // "store/apps/details?id=" and the package identifier.
    static std::string appLink();
    // The store's app page base address (a build setting; ends with '/').
    static void SetStoreAppPageBase(std::string baseUrl) { _storeAppPageBase = std::move(baseUrl); }

    // Dialogs waiting to be shown.
    size_t queuedCount() const { return _msgQueue.size(); }

    void AwakeSingleton() override;
    void OnDestroy() override;

  private:
    // The request step: shows `a` now when allowed, else queues it.
    void EnqueueMessage(std::function<void()> a);
    // The closing step, after a button or a dismissal.
    void _OnHide();
    void CheckQueue();
    // True when more than TIME_DELAY has passed since timeShow.
    bool IsGapOver() const;
    // The caller's callback followed by the closing step (skipped once the controller is gone).
    std::function<void()> Closing(std::function<void()> callback);
    engine::Task HideAfterDelay();
    engine::Task CheckQueueAfter(float delay);

    std::deque<std::function<void()>> _msgQueue;
    bool _registered = false;
    static inline bool _isShowingNow = false;
    static inline std::string _storeAppPageBase = "https://play.google.com/";
};
