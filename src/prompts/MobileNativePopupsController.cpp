/*
 * Turns each dialog request into a closure that builds and shows it, and lets only one dialog be
 * up at a time. EnqueueMessage runs the closure at once or queues it; the button and dismissal
 * callbacks are wrapped by Closing, which leads through _OnHide and HideAfterDelay to CheckQueue,
 * where the next closure is taken. The static _isShowingNow stays true from the moment a dialog is
 * shown until TIME_DELAY after it closes, and timeShow marks the start of the current gap.
 */
#include "prompts/MobileNativePopupsController.h"

#include "engine/net/Url.h"
#include "engine/platform/Platform.h"
#include "engine/sdk/dialogs/NativeDialogs.h"
#include "engine/time/Time.h"

#include <utility>

namespace {
// Clocks advance by whole frames: a wait of TIME_DELAY may end a hair short of it in
// float arithmetic, and must still count as the gap having passed.
constexpr float CLOCK_TOLERANCE = 1e-4f;
} // namespace

void MobileNativePopupsController::AwakeSingleton() {
    _registered = true;
    engine::sdk::NativeDialogs(); // brings the package up (and its state key) before the first dialog
}

void MobileNativePopupsController::OnDestroy() {
    // The showing flag is static, so an instance whose AwakeSingleton never ran leaves it alone:
    // it may describe another instance's dialog.
    if (_registered) {
        _isShowingNow = false;
        _msgQueue.clear();
    }
    SingletonMono::OnDestroy();
}

std::string MobileNativePopupsController::appLink() {
    return _storeAppPageBase +
           "store/apps/details?id=" + engine::Url::Encode(engine::Platform::PackageIdentifier());
}

std::function<void()> MobileNativePopupsController::Closing(std::function<void()> callback) {
    engine::Ref<MobileNativePopupsController> self(this);
    return [self, callback = std::move(callback)] {
        // The callback runs while _isShowingNow is still true, so a dialog it requests is queued
        // and appears after the gap. It may also destroy the controller, hence the test of self
        // afterwards.
        if (callback) callback();
        if (self) self->_OnHide();
    };
}

void MobileNativePopupsController::ShowMessage(const std::string& title, const std::string& message,
                                               const std::string& btText, std::function<void()> onAction,
                                               std::function<void()> onDismiss) {
    ShowCustom(title, message, {{btText, std::move(onAction)}}, std::move(onDismiss));
}

void MobileNativePopupsController::ShowDialog(const std::string& title, const std::string& message,
                                              const std::string& btOne, const std::string& btTwo,
                                              std::function<void()> onActionFirst,
                                              std::function<void()> onActionSecond,
                                              std::function<void()> onDismiss) {
    ShowCustom(title, message, {{btOne, std::move(onActionFirst)}, {btTwo, std::move(onActionSecond)}},
               std::move(onDismiss));
}

void MobileNativePopupsController::ShowCustom(const std::string& title, const std::string& message,
                                              std::vector<NativePopupAction> actions,
                                              std::function<void()> onDismiss) {
    // Capturing this is enough here: the closure is either run at once or kept in this object's
    // own queue.
    EnqueueMessage([this, title, message, actions = std::move(actions), onDismiss = std::move(onDismiss)] {
        engine::sdk::DialogRequest request{title, message, {}, Closing(onDismiss)};
        for (const NativePopupAction& a : actions)
            request.buttons.push_back({a.buttonText, Closing(a.action)});
        engine::sdk::NativeDialogs().Show(std::move(request));
    });
}

void MobileNativePopupsController::ShowRate(const std::string& title, const std::string& message,
                                            const std::string& btRate, const std::string& btCancell,
                                            const std::string& btLater, std::function<void()> onRate,
                                            std::function<void()> onCancelled,
                                            std::function<void()> onLater) {
    EnqueueMessage([this, title, message, btRate, btCancell, btLater, onRate = std::move(onRate),
                    onCancelled = std::move(onCancelled), onLater = std::move(onLater)] {
        // The last entry has no caller callback but still needs Closing; without it a dismissal
        // would leave _isShowingNow true and the queue waiting.
        engine::sdk::RateDialogRequest request{title,
                                               message,
                                               btRate,
                                               btCancell,
                                               btLater,
                                               appLink(),
                                               Closing(onRate),
                                               Closing(onCancelled),
                                               Closing(onLater),
                                               Closing(nullptr)};
        engine::sdk::NativeDialogs().ShowRate(std::move(request));
    });
}

bool MobileNativePopupsController::IsGapOver() const {
    // For example, with timeShow 10 and a clock of 10.29995 the difference 0.29995 exceeds 0.2999
    // and counts as over. The initial timeShow of -1000 lets the first dialog pass.
    return engine::Time::time() - timeShow > TIME_DELAY - CLOCK_TOLERANCE;
}

void MobileNativePopupsController::EnqueueMessage(std::function<void()> a) {
    if (!_isShowingNow && IsGapOver()) {
        // Set before the call, so a request made while a() runs is queued.
        _isShowingNow = true;
        timeShow = engine::Time::time();
        a();
        return;
    }
    _msgQueue.push_back(std::move(a));
}

void MobileNativePopupsController::_OnHide() {
    // The gap is measured anew from the closing; the flag stays up meanwhile, so new requests
    // queue.
    timeShow = engine::Time::time();
    StartTask(HideAfterDelay());
}

engine::Task MobileNativePopupsController::HideAfterDelay() {
    co_await engine::Wait(TIME_DELAY);
    // Must come before CheckQueue, which otherwise only schedules another look.
    _isShowingNow = false;
    CheckQueue();
}

engine::Task MobileNativePopupsController::CheckQueueAfter(float delay) {
    co_await engine::Wait(delay);
    CheckQueue();
}

void MobileNativePopupsController::CheckQueue() {
    if (_isShowingNow) {
        StartTask(CheckQueueAfter(TIME_DELAY));
        return;
    }
    if (IsGapOver()) {
        if (_msgQueue.empty()) return;
        // Taken off the queue before it runs, as a() may append to it. One dialog is shown per
        // check; its closing triggers the next.
        std::function<void()> a = std::move(_msgQueue.front());
        _msgQueue.pop_front();
        _isShowingNow = true;
        timeShow = engine::Time::time();
        a();
        return;
    }
    StartTask(CheckQueueAfter(engine::Time::time() - timeShow + 0.1f));
}
