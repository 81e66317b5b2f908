#pragma once
// The one-time social login on the main menu. The component sits on an object whose
// child carries the button; the button shows only while the remote switch
// "facebook_login_button_enable" allows it and the player never logged in on this
// device ("facebook_logins_count" in the preference store is 0). Until the remote
// values are in, the button is hidden and the check waits for them. A login that comes
// back with an access token is counted (stored at once), reported to the stats server
// as the custom event type=fb_login, and hides the button for good; a cancelled or
// failed login changes nothing. The social SDK hears of an app activation on creation
// and on every resume. The remote values and the stats server are reached through
// their ports (IRemoteValues, IProgressStats). Main thread only.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <cstdint>

namespace engine::ui {
class Button;
}

class QvFacebookLoginButton : public engine::ComponentT<QvFacebookLoginButton> {
  public:
    static constexpr const char* KEY_REMOTE_STATE = "facebook_login_button_enable";
    static constexpr const char* LOGINS_COUNT_KEY = "facebook_logins_count";
    static constexpr const char* LOG_PREFIX = "QvFacebookLoginButton: ";

    // Scene-configured: the switch when the remote configuration has no value for it.
    bool remoteStateDefault = false;
    // The component has passed its first frame.
    bool isStarted = false;

    QvFacebookLoginButton() = default;
    // Copies the configuration only.
    QvFacebookLoginButton(const QvFacebookLoginButton& other);

    // Logins that came back with an access token on this device (stored directly).
    static std::int32_t successfullLoginsCount();
    static void SetSuccessfullLoginsCount(std::int32_t count);

    // Whether the button's object is active in the scene; setting it shows or hides the
    // button (nothing happens without one).
    bool State();
    void SetState(bool visible);

    // Bound to the button's click: logs in with no read permissions. A click while a
    // login is on its way is ignored.
    void Login();
    // Shows or hides the button by the rule above; before the remote values are in,
    // hides it and checks again once they are.
    void CheckEnable();

    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnAppPause(bool paused) override;

  private:
    engine::ui::Button* Button();
    static void ActivateApp();

    engine::Ref<engine::ui::Button> _bt;
    bool _isLoggingIn = false;
};
