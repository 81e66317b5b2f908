#pragma once
// The VPN gate: refuses play while the device routes its traffic through a VPN (a
// network interface whose name contains "tun0"), unless the stats server vouches for
// the player. It tests on start, on every return of focus and on a tap on its
// overlay; until a test passes, a half-dark overlay above everything (drawn at
// SORT_ORDER, under the native dialogs) covers the game and swallows every touch.
// Only with a VPN present does it ask the server (the access check, with the package
// and advertising identifiers and the header "vd"). A refusal or a server error shows
// the warning, which offers to try again and quits the application when dismissed.
//
// The server is spared: no access check starts while one is in flight (a tap, a return
// of focus or a retry waits for its answer), nor sooner than MIN_CHECK_INTERVAL after
// the last one started (engine real time; a check asked for sooner goes when that has
// passed), and a return of focus (the end of a full-screen ad is one) trusts an allowing
// answer for ANSWER_REUSE_SECONDS. The overlay takes touches only while it is meant to
// be shown: while it fades out they reach the game. Persistent singleton; main thread only.
#include "analytics/StatsServerAddress.h"
#include "core/AdEvent.h"
#include "core/Coroutines.h"
#include "core/SingletonMono.h"
#include "engine/scene/Ref.h"

#include <cstddef>
#include <memory>
#include <string>

class MobileNativePopupsController;

namespace engine {
class SceneObject;
namespace ui {
class CanvasGroup;
}
} // namespace engine

// The access check's answer: whether the server lets this user play with a VPN.
struct ServerResponseData {
    bool isValidUser = false;
    // Reads a JSON object's "isValidUser" (a missing or non-boolean member reads false).
    // False when `body` is not a JSON object.
    static bool FromJson(const std::string& body, ServerResponseData& out);
};

class VpnCheckerController : public SingletonMono<VpnCheckerController> {
  public:
    static constexpr const char* LOG_PREFIX = "###VpnCheck: ";
    static constexpr const char* _MSG_HEADER = "Warning";
    static constexpr const char* _MSG_TEXT =
        "In order to play this game you must disable your VPN connection";
    static constexpr const char* _MSG_BTN = "Try Again";
    static constexpr const char* _MSG_NO_INTERNET_TEXT =
        "An internet connection is required to play this game, please check your internet connection and "
        "retry";
    static constexpr const char* message_timeout = "Please check your internet connection and try again";
    static constexpr const char* VPN_INTERFACE = "tun0";
    static constexpr float TIMEOUT = 10.0f;
    // The least time between the starts of two access checks, in seconds.
    static constexpr double MIN_CHECK_INTERVAL = 2.0;
    // How long (engine real time) a return of focus trusts the server's last "yes".
    static constexpr double ANSWER_REUSE_SECONDS = 600.0;
    static constexpr int SORT_ORDER = 32767;
    // The largest access-check answer read; a longer one counts as a server error.
    static constexpr std::size_t MAX_REPLY_BYTES = 64 * 1024;

    // Scene-configured. Empty: the overlay is built on creation.
    engine::Ref<engine::SceneObject> _panel;
    bool isLog = true;

    // Whether play is allowed (the last test passed).
    bool isTestPassed() const { return _isTestPassed; }
    // Raised with the new value whenever isTestPassed changes.
    AdNetworks::AdEvent<bool> onTestPassedChanged;

    // The overlay's target: shown while the test has not passed.
    bool overlayTarget() const { return _targetState; }
    // The overlay's object is active (shown or fading).
    bool isOverlayActive() const;
    float overlayAlpha() const;
    // A server request is in flight / the server's answer for this check is known.
    bool isRetrievingData = false;
    bool isDataRetrieved = false;
    const ServerResponseData& serverData() const { return _severData; }
    // The last access-check address (carries the advertising identifier).
    const std::string& requestUri() const { return _requestUri; }
    // Access checks sent in this run.
    int requestCount() const { return _requestCount; }
    // Times play was refused in this run: the warning, the no-internet message or the
    // time-out message was shown.
    int refusalCount() const { return _refusalCount; }

    // The stats server's base address (a build setting; ends with '/'), shared with
    // the progress reports.
    static void SetStatsBaseUrl(std::string baseUrl) { StatsServerAddress::Set(std::move(baseUrl)); }
    static const std::string& StatsBaseUrl() { return StatsServerAddress::Get(); }
    // The access-check address: base + "c/s?package=" + package + "&gaid=" + identifier,
    // both values percent-encoded.
    static std::string GetRequestURI(const std::string& gaid);
    // Any network interface's name contains "tun0".
    static bool IsVpnPresent();

    void Check();
    // The overlay's button: a new test.
    void _CheckOnRestore();
    void TryAgain();
    void QuitApp();

    // The system popups its messages go to (the shell's composition hands them over; a
    // gate made on its own finds the program's at its first message).
    void SetPopups(MobileNativePopupsController* popups);

    void AwakeSingleton() override;
    void OnCloned(const engine::CloneMap& map) override;
    void OnStart() override;
    void OnFrame() override;
    void OnAppFocus(bool focused) override;

  private:
    MobileNativePopupsController& popups();
    void SetTestPassed(bool value);
    void InitPanel();
    void SetPanelState(bool active);
    engine::Task Fade();
    void _OnVpnFoundHandler();
    void ShowMessage();
    void ShowNoInternet();
    // A new test; with `keepFreshAnswer`, an allowing answer younger than
    // ANSWER_REUSE_SECONDS is used again instead of asking the server.
    void Restart(bool keepFreshAnswer = false);
    void After(float seconds, void (VpnCheckerController::*method)());
    engine::Task ServerRequest();
    engine::Task FocusDelayed();
    void Log(const std::string& text) const;

    engine::Ref<engine::ui::CanvasGroup> _cg;
    engine::Ref<MobileNativePopupsController> _popups;
    engine::TaskHandle _transition = 0;
    bool _targetState = false;
    bool _isTestPassed = false;
    float _updTimer = 0;
    std::string _requestUri;
    ServerResponseData _severData;
    int _requestCount = 0;
    int _refusalCount = 0;
    // The access check in flight (isRetrievingData may be cleared while it is), when the
    // last one started, and whether one waits for MIN_CHECK_INTERVAL to pass.
    bool _requestRunning = false;
    double _lastRequestAt = 0;
    bool _requestDue = false;
    double _answerAt = -1e9; // when the server's last answer came
    bool _waitingForGaid = false;
    bool _retryPending = false;
};
