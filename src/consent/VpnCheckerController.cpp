/*
 * Runs the VPN gate as a loop around Check, which waits for the advertising identifier, looks at
 * the network interfaces and either passes the player or hands over to _OnVpnFoundHandler. That
 * method acts on a stored server answer or starts ServerRequest, which ends by calling Check again
 * so that its result is applied. OnFrame repeats the check while the test has not passed, so a
 * closed VPN is noticed without a tap. SetTestPassed drives both the overlay and the event. The
 * flags for a running request, a due request, a pending retry and an awaited identifier keep these
 * overlapping triggers from doubling the work.
 */
#include "consent/VpnCheckerController.h"

#include "analytics/GAIDGetter.h"
#include "engine/Log.h"
#include "engine/json/Json.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Network.h"
#include "engine/net/Url.h"
#include "engine/platform/Platform.h"
#include "engine/runtime/StateReport.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Ui.h"
#include "prompts/MobileNativePopupsController.h"

#include <algorithm>

namespace {

const char* Word(bool value) {
    return value ? "True" : "False";
}

// The logged part of an answer: enough to see what the server said.
constexpr std::size_t LOGGED_BODY_CHARS = 512;

int g_stateKey = -1;

} // namespace

// `out` is reset before parsing, so an unreadable body leaves a refusal and not the previous
// answer. The member must be a real boolean: {"isValidUser": 1} reads false.
bool ServerResponseData::FromJson(const std::string& body, ServerResponseData& out) {
    out = {};
    auto json = engine::ParseJson(body);
    if (!json || !json->is_object()) return false;
    auto it = json->find("isValidUser");
    out.isValidUser = it != json->end() && it->is_boolean() && it->get<bool>();
    return true;
}

void VpnCheckerController::Log(const std::string& text) const {
    if (isLog) engine::LogInfo(LOG_PREFIX + text);
}

std::string VpnCheckerController::GetRequestURI(const std::string& gaid) {
    return StatsBaseUrl() + "c/s?package=" + engine::Url::Encode(engine::Platform::PackageIdentifier()) +
           "&gaid=" + engine::Url::Encode(gaid);
}

bool VpnCheckerController::IsVpnPresent() {
    const auto names = engine::Network::NetworkInterfaces();
    // The name has to contain the text, not equal it: "tun0" and "utun0" match, "tun1" does not.
    return std::any_of(names.begin(), names.end(),
                       [](const std::string& n) { return n.find(VPN_INTERFACE) != std::string::npos; });
}

void VpnCheckerController::AwakeSingleton() {
    if (!_panel) InitPanel();
    // The key keeps the report from being added twice. The callback looks the instance up at each
    // report instead of capturing this one, and writes null when there is none.
    if (g_stateKey < 0)
        g_stateKey = engine::StateReport::Add("vpn", [](nlohmann::ordered_json& state) {
            auto* self = instanceIfAny();
            if (!self) {
                state["vpn"] = nullptr;
                return;
            }
            state["vpn"] = {
                {"testPassed", self->_isTestPassed},
                {"overlay", self->isOverlayActive() ? (self->_targetState ? "shown" : "hiding") : "hidden"},
                {"retrieving", self->isRetrievingData},
                {"answered", self->isDataRetrieved},
                {"requests", self->_requestCount}};
        });
}

void VpnCheckerController::SetPopups(MobileNativePopupsController* popups) {
    _popups = engine::Ref<MobileNativePopupsController>(popups);
}

MobileNativePopupsController& VpnCheckerController::popups() {
    if (!_popups)
        _popups = engine::Ref<MobileNativePopupsController>(MobileNativePopupsController::instance());
    return *_popups;
}

void VpnCheckerController::OnCloned(const engine::CloneMap& map) {
    _panel = map.Map(_panel);
}

bool VpnCheckerController::isOverlayActive() const {
    return _panel && _panel->activeSelf();
}

float VpnCheckerController::overlayAlpha() const {
    return _cg ? _cg->alpha : 0.0f;
}

void VpnCheckerController::InitPanel() {
    Log("Init panel");
    engine::Scene* scene = gameObject()->scene();
    auto* canvas = engine::ui::UiFactory::CreateCanvas(*scene, "CanvasVpnChecker", SORT_ORDER, gameObject());
    engine::SceneObject* root = canvas->gameObject();
    root->transform.SetLocalScale({1, 1});
    engine::ui::Image* image =
        engine::ui::UiFactory::CreateBackdrop(root, "Image", engine::Color{0, 0, 0, 0.5f});
    auto* button = image->gameObject()->AddComponent<engine::ui::Button>();
    button->interactable = true;
    button->transition = engine::ui::Button::Transition::none;
    engine::Ref<VpnCheckerController> self(this);
    button->onClick.AddListener([self] {
        if (self) self->_CheckOnRestore();
    });
    _panel = root;
    _cg = root->GetComponent<engine::ui::CanvasGroup>();
    if (!_cg) _cg = root->AddComponent<engine::ui::CanvasGroup>();
}

void VpnCheckerController::OnStart() {
    SetTestPassed(false);
    After(2.0f, &VpnCheckerController::Check);
}

// The value is stored before the event is raised, so listeners that read isTestPassed see the new
// one. The panel is updated even when nothing changed: the call in OnStart sets false over false,
// which raises no event but still brings up the overlay.
void VpnCheckerController::SetTestPassed(bool value) {
    Log(std::string("SET isTestPassed TO ") + Word(value));
    const bool changed = value != _isTestPassed;
    _isTestPassed = value;
    if (!_panel) InitPanel();
    SetPanelState(!value);
    if (changed) onTestPassedChanged.Invoke(value);
}

void VpnCheckerController::SetPanelState(bool active) {
    _targetState = active;
    // A touch on an overlay on its way out would only start the test again.
    if (_cg) _cg->blocksRaycasts = _cg->interactable = active;
    // One fade runs at a time. A running Fade reads _targetState every frame, so a change of
    // direction turns it round from its current alpha without a second task.
    if (!_transition || !IsTaskRunning(_transition)) _transition = StartTask(Fade());
}

engine::Task VpnCheckerController::Fade() {
    if (_targetState && _panel && !_panel->activeSelf()) {
        _panel->SetActive(true);
        if (_cg) _cg->alpha = 0;
    }
    while (_panel && _cg) {
        const bool done = _targetState ? _cg->alpha >= 1 : _cg->alpha <= 0;
        if (done) {
            _panel->SetActive(_targetState);
            break;
        }
        // A UI fade: real frame time, so it also ends while the game is paused.
        const float step = engine::Time::unscaledDeltaTime() * 8;
        // At 8 per second a full fade takes 0.125 s, about 8 frames at 60 frames per second. The
        // clamp lands exactly on 0 or 1, which the `done` test above then sees on the next pass.
        _cg->alpha = std::clamp(_cg->alpha + (_targetState ? step : -step), 0.0f, 1.0f);
        co_await engine::NextFrame();
    }
    _transition = 0;
}

// Sends a postponed access check once its interval has passed, repeats the test while it has not
// passed, and twice per second of game time brings the overlay's target back in line with the test
// result.
void VpnCheckerController::OnFrame() {
    if (_requestDue && !_requestRunning &&
        engine::Time::realTimeAsDouble() - _lastRequestAt >= MIN_CHECK_INTERVAL) {
        _requestDue = false;
        // The postponed check may have become pointless while it waited: the test has passed or an
        // answer is already stored.
        if (!_isTestPassed && !isDataRetrieved) Check();
    }
    // A retry the player asked for runs after its own delay; until then the frame
    // rule would only bring back the answer the player is retrying.
    if (!_isTestPassed && !MobileNativePopupsController::isShowingNow() && !isRetrievingData &&
        !_retryPending && engine::Time::time() > 5.0f)
        Check();
    _updTimer += engine::Time::deltaTime();
    if (_updTimer >= 0.5f) {
        _updTimer = 0;
        if (_panel && _targetState != !_isTestPassed) SetPanelState(!_isTestPassed);
    }
}

// The test drops to false even when the old answer is kept, so the overlay starts to return until
// Check passes the player again. isRetrievingData is cleared but _requestRunning is not: a
// transfer still under way keeps blocking a second one.
void VpnCheckerController::Restart(bool keepFreshAnswer) {
    SetTestPassed(false);
    const bool fresh = keepFreshAnswer && isDataRetrieved && _severData.isValidUser &&
                       engine::Time::realTimeAsDouble() - _answerAt < ANSWER_REUSE_SECONDS;
    if (fresh) Log("The server let this player through a moment ago: its answer stands");
    isDataRetrieved = fresh;
    isRetrievingData = false;
    Check();
}

void VpnCheckerController::OnAppFocus(bool focused) {
    if (!focused) return;
    // A return from a full-screen ad is a return of focus too: a recent yes is kept.
    Restart(true);
    StartTask(FocusDelayed());
}

engine::Task VpnCheckerController::FocusDelayed() {
    co_await engine::Wait(5.0f);
    // Covers a focus return whose first test did not get through within 5 seconds; this second
    // test drops any stored answer.
    if (_isTestPassed) co_return;
    Log("Check by FOCUS_DELAYED - test is not passed");
    Restart();
}

void VpnCheckerController::_CheckOnRestore() {
    Restart();
}

// The delayed action runs on a host that outlives this component, so it holds a Ref and tests it
// before calling the method.
void VpnCheckerController::After(float seconds, void (VpnCheckerController::*method)()) {
    engine::Ref<VpnCheckerController> self(this);
    Coroutines::ActionDelayed(
        [self, method] {
            if (self) (self.Get()->*method)();
        },
        seconds);
}

void VpnCheckerController::Check() {
    if (MobileNativePopupsController::isShowingNow()) {
        After(0.3f, &VpnCheckerController::Check);
        return;
    }
    // One check at a time waits for the advertising identifier: the every-frame rule
    // would otherwise queue a new one each frame for as long as it does not come.
    if (_waitingForGaid) return;
    Log(">> CHECK");
    // Set before the call, so that a callback run at once inside ExecuteOnGaid still leaves the
    // flag cleared.
    _waitingForGaid = true;
    engine::Ref<VpnCheckerController> self(this);
    GAIDGetter::ExecuteOnGaid([self] {
        if (!self) return;
        self->_waitingForGaid = false;
        if (IsVpnPresent()) {
            self->_OnVpnFoundHandler();
        } else {
            self->SetTestPassed(true);
            self->Log("VPN not detected. Continue.");
        }
    });
}

// The order of the branches matters: a stored answer comes first, so a refusal keeps being shown
// without asking the server again until TryAgain or Restart clears isDataRetrieved.
void VpnCheckerController::_OnVpnFoundHandler() {
    Log("_OnVpnFoundHandler");
    if (isDataRetrieved) {
        if (_severData.isValidUser) {
            SetTestPassed(true);
            Log("VPN allowed. Continue.");
        } else {
            Log("VPN not allowed!");
            ShowMessage();
        }
    } else if (isRetrievingData || _requestRunning) {
        // The answer in flight serves this check too.
        return;
    } else if (engine::Network::IsReachable()) {
        // _lastRequestAt starts at 0, so without the count test a first check early in the run
        // would look too soon. With a last start at 10.0 s, a check at 11.2 s is only marked due,
        // and OnFrame takes it up from 12.0 s.
        if (_requestCount > 0 && engine::Time::realTimeAsDouble() - _lastRequestAt < MIN_CHECK_INTERVAL) {
            if (!_requestDue) Log("Access check again in a moment");
            _requestDue = true;
            return;
        }
        // Marked here: the task's body runs from the next frame on, and taps in between
        // must find the check in flight.
        _requestRunning = true;
        _lastRequestAt = engine::Time::realTimeAsDouble();
        StartTask(ServerRequest());
    } else {
        Log("No internet connection");
        ShowNoInternet();
    }
}

void VpnCheckerController::ShowMessage() {
    // Leaving before the count keeps a message that was not shown out of _refusalCount.
    if (MobileNativePopupsController::isShowingNow()) return;
    ++_refusalCount;
    engine::Ref<VpnCheckerController> self(this);
    popups().ShowMessage(
        _MSG_HEADER, _MSG_TEXT, _MSG_BTN,
        [self] {
            if (self) self->TryAgain();
        },
        [self] {
            if (self) self->QuitApp();
        });
}

void VpnCheckerController::ShowNoInternet() {
    ++_refusalCount;
    engine::Ref<VpnCheckerController> self(this);
    popups().ShowMessage(" ", _MSG_NO_INTERNET_TEXT, "Ok", [self] {
        if (self) self->TryAgain();
    });
}

// The stored answer is dropped only after the delay, and _retryPending holds back OnFrame until
// then; otherwise the old refusal would pop up again at once.
void VpnCheckerController::TryAgain() {
    Log("Try again click");
    _retryPending = true;
    engine::Ref<VpnCheckerController> self(this);
    Coroutines::ActionDelayed(
        [self] {
            if (!self) return;
            self->_retryPending = false;
            self->isDataRetrieved = false;
            self->Check();
        },
        0.5f);
}

void VpnCheckerController::QuitApp() {
    Log("Quit app");
    engine::Platform::RequestQuit();
}

engine::Task VpnCheckerController::ServerRequest() {
    isRetrievingData = true;
    _requestRunning = true;
    _lastRequestAt = engine::Time::realTimeAsDouble();
    _requestUri = GetRequestURI(GAIDGetter::gaid());
    ++_requestCount;
    const auto request = engine::HttpClient::GetPolled(
        _requestUri, {{"vd", IsVpnPresent() ? "true" : "false"}}, MAX_REPLY_BYTES);

    // The time-out is measured in real frame time and takes effect on the frame after
    // it is reached; the transfer itself is not cancelled (its answer is dropped).
    float timer = 0;
    bool timedOut = false;
    while (!request->done) {
        co_await engine::NextFrame();
        // Tested again after the frame, so an answer that arrived meanwhile wins over the
        // time-out.
        if (request->done) break;
        if (timedOut) break;
        timer += engine::Time::unscaledDeltaTime();
        if (timer > TIMEOUT) timedOut = true;
    }

    if (!request->done) {
        // Its answer would be dropped: the transfer ends here.
        request->Cancel();
        // A time-out stores no answer. If the VPN was closed and the test has passed in the
        // meantime, the message is left out.
        if (!_isTestPassed) {
            ++_refusalCount;
            engine::Ref<VpnCheckerController> self(this);
            popups().ShowMessage("", message_timeout, "Ok", [self] {
                if (self) self->TryAgain();
            });
        }
    } else if (!request->response.Ok()) {
        Log("= Request Error: " + request->response.error);
        // A failed request counts as an answered refusal, so the Check below shows the warning if
        // the VPN is still there. _answerAt can stay as it is, because Restart reuses nothing but
        // an allowing answer.
        isDataRetrieved = true;
        _severData.isValidUser = false;
    } else {
        const std::string& body = request->response.body;
        Log("= Request responce: " + body.substr(0, LOGGED_BODY_CHARS) +
            (body.size() > LOGGED_BODY_CHARS ? "..." : ""));
        if (!ServerResponseData::FromJson(body, _severData))
            Log("= The answer is not a JSON object: the user is not allowed");
        isDataRetrieved = true;
        _answerAt = engine::Time::realTimeAsDouble();
    }
    // Both flags must be down before Check: after a time-out with no stored answer,
    // _OnVpnFoundHandler would otherwise take the request as still in flight and no new one would
    // start.
    isRetrievingData = false;
    _requestRunning = false;
    Check();
}
