/*
 * Decides whether a login button is visible and runs the login behind it. CheckEnable makes the
 * decision on the first frame, on later enables and once the remote values arrive; Login raises
 * the stored count that makes later checks hide the button. The callbacks handed to other services
 * hold a Ref or capture nothing, because the component may be gone when they run.
 */
#include "prompts/QvFacebookLoginButton.h"

#include "analytics/IProgressStats.h"
#include "analytics/IRemoteValues.h"
#include "engine/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/sdk/social/SocialSdk.h"
#include "engine/ui/Button.h"

// The button reference and the login-in-progress flag stay at their defaults, so a copy looks up
// its own button and accepts clicks.
QvFacebookLoginButton::QvFacebookLoginButton(const QvFacebookLoginButton& other)
    : ComponentT(other), remoteStateDefault(other.remoteStateDefault) {}

std::int32_t QvFacebookLoginButton::successfullLoginsCount() {
    return engine::PrefsStore::Current().GetInt(LOGINS_COUNT_KEY, 0);
}

void QvFacebookLoginButton::SetSuccessfullLoginsCount(std::int32_t count) {
    engine::PrefsStore& store = engine::PrefsStore::Current();
    store.SetInt(LOGINS_COUNT_KEY, count);
    // A login is not lost when the program is killed right after it.
    store.Flush();
}

engine::ui::Button* QvFacebookLoginButton::Button() {
    if (!_bt && gameObject())
        _bt = engine::Ref<engine::ui::Button>(GetComponentInChildren<engine::ui::Button>(true));
    return _bt.Get();
}

bool QvFacebookLoginButton::State() {
    engine::ui::Button* button = Button();
    // Can be false after SetState(true) when a parent object is inactive.
    return button && button->gameObject()->activeInHierarchy();
}

void QvFacebookLoginButton::SetState(bool visible) {
    if (engine::ui::Button* button = Button()) button->gameObject()->SetActive(visible);
}

void QvFacebookLoginButton::ActivateApp() {
    engine::sdk::ISocialSdk& sdk = engine::sdk::SocialSdk();
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
        return;
    }
    sdk.Init([] { engine::sdk::SocialSdk().ActivateApp(); });
}

void QvFacebookLoginButton::OnCreate() {
    ActivateApp();
}

void QvFacebookLoginButton::OnAppPause(bool paused) {
    if (!paused) ActivateApp();
}

void QvFacebookLoginButton::OnStart() {
    isStarted = true;
    CheckEnable();
}

void QvFacebookLoginButton::OnEnable() {
    // Before the first frame the check is left to OnStart.
    if (isStarted) CheckEnable();
}

void QvFacebookLoginButton::CheckEnable() {
    IRemoteValues* remote = IRemoteValues::Current();
    if (remote && remote->isUpdated()) {
        SetState(successfullLoginsCount() == 0 && remote->GetBool(KEY_REMOTE_STATE, remoteStateDefault));
        return;
    }
    // Hidden while the answer is unknown; without a remote port it stays so.
    SetState(false);
    if (!remote) return;
    remote->ExecuteWhenInited([self = engine::Ref<QvFacebookLoginButton>(this)] {
        if (!self) {
            engine::LogInfo(std::string(LOG_PREFIX) + "already destroyed");
            return;
        }
        self->CheckEnable();
    });
}

void QvFacebookLoginButton::Login() {
    if (_isLoggingIn) return;
    _isLoggingIn = true;
    engine::sdk::SocialSdk().LogInWithReadPermissions(
        {}, [self = engine::Ref<QvFacebookLoginButton>(this)](engine::sdk::LoginResult result) {
            // Released before the token is looked at, so a cancelled or failed login can be tried
            // again.
            if (self) self->_isLoggingIn = false;
            if (!result.accessToken) {
                engine::LogInfo(std::string(LOG_PREFIX) + "no access token (" +
                                (result.cancelled ? "cancelled" : result.error) + ")");
                return;
            }
            // Counted and reported even when the component was destroyed during the login.
            SetSuccessfullLoginsCount(successfullLoginsCount() + 1);
            if (IProgressStats* stats = IProgressStats::Current())
                stats->SubmitCustomStats({{"type", "fb_login"}}, true);
            if (self) self->SetState(false);
        });
}
