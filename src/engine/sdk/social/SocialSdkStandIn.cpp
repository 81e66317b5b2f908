#include "engine/sdk/social/SocialSdkStandIn.h"

#include "engine/Log.h"
#include "engine/runtime/StandInThread.h"
#include "engine/sdk/NameTable.h"
#include "engine/sdk/dialogs/NativeDialogsStandIn.h"

#include <array>
#include <utility>

namespace engine::sdk {
namespace {

constexpr NameTable<SocialAnswer, 3> ANSWER_NAMES{{
    {SocialAnswer::token, "token"},
    {SocialAnswer::cancel, "cancel"},
    {SocialAnswer::error, "error"},
}};

StandInThread& SdkThread() {
    static StandInThread thread("social-sdk");
    return thread;
}

} // namespace

const char* SocialAnswerName(SocialAnswer answer) {
    return NameIn(ANSWER_NAMES, answer, "error");
}

std::optional<SocialAnswer> ParseSocialAnswer(std::string_view name) {
    return ValueIn(ANSWER_NAMES, name);
}

ISocialSdk& SocialSdk() {
    return SocialSdkStandIn::Instance();
}

SocialSdkStandIn& SocialSdkStandIn::Instance() {
    static SocialSdkStandIn standIn(NativeDialogsStandIn::Instance());
    return standIn;
}

void SocialSdkStandIn::Configure(const SocialSdkStandInConfig& config) {
    _config = config;
}

void SocialSdkStandIn::Reset() {
    _config = {};
    _initialized = false;
    // The token count starts over too, so the first login after a reset gives "zx-token-1" again.
    _activations = _logins = _tokens = 0;
    // Answers still on their way belong to the time before the reset.
    ++_generation;
    ++_login;
}

void SocialSdkStandIn::Shutdown() {
    SdkThread().Shutdown();
}

void SocialSdkStandIn::Init(std::function<void()> onInitComplete) {
    const std::uint64_t generation = _generation;
    SdkThread().PostToMain(
        [this, generation, onInitComplete = std::move(onInitComplete)] {
            // Reset came in between: the SDK stays uninitialised and the callback is not run.
            if (generation != _generation) return;
            // A repeated Init logs nothing new but still runs its callback after the delay.
            if (!_initialized) LogInfo("Social SDK: initialised");
            _initialized = true;
            if (onInitComplete) onInitComplete();
        },
        _config.initSeconds);
}

void SocialSdkStandIn::ActivateApp() {
    ++_activations;
    LogInfo("Social SDK: app activated (" + std::to_string(_activations) + ")");
}

void SocialSdkStandIn::LogInWithReadPermissions(std::vector<std::string> permissions,
                                                std::function<void(LoginResult)> onResult) {
    ++_logins;
    // A newer login takes over: one still waiting out its delay finds another number and ends
    // without showing a sheet.
    const std::uint64_t login = ++_login;
    // The answer is fixed at the call, so a later Configure does not turn this login into a
    // failure or a sheet.
    const SocialAnswer answer = _config.answer;
    SdkThread().PostToMain(
        [this, login, answer, permissions = std::move(permissions),
         onResult = std::move(onResult)]() mutable {
            if (login != _login) return;
            if (answer == SocialAnswer::error) {
                LogWarning(std::string("Social SDK: ") + LOGIN_ERROR);
                LoginResult result;
                result.error = LOGIN_ERROR;
                if (onResult) onResult(std::move(result));
                return;
            }
            ShowSheet(login, std::move(permissions), std::move(onResult));
            // A sheet that could not be shown has already ended the login with an error, so no
            // automatic answer is set up.
            if (_sheetShowing && _config.autoAnswer) AnswerLater(login);
        },
        _config.loginSeconds);
}

void SocialSdkStandIn::ShowSheet(std::uint64_t login, std::vector<std::string> permissions,
                                 std::function<void(LoginResult)> onResult) {
    // One answer per login, whichever way the sheet closes.
    auto finish = [this, login, onResult = std::move(onResult)](LoginResult result) {
        // The sheet of an older login must not mark a newer login's sheet as closed.
        if (_login == login) _sheetShowing = false;
        if (onResult) onResult(std::move(result));
    };
    // Shared by the Cancel button and the dismissal, so both report the same result: cancelled, no
    // token and no error text.
    auto cancel = [finish] {
        LogInfo("Social SDK: login cancelled");
        LoginResult result;
        result.cancelled = true;
        finish(std::move(result));
    };
    DialogRequest request;
    request.title = SHEET_TITLE;
    request.message = "Zentrix asks for your public profile. Continue to log in.";
    // The token lists exactly the permissions asked for; the login has no partial grant.
    request.buttons.push_back({CONTINUE, [this, finish, permissions] {
                                   AccessToken token;
                                   token.tokenString = "zx-token-" + std::to_string(++_tokens);
                                   token.userId = "zx-user";
                                   token.permissions = permissions;
                                   LogInfo("Social SDK: logged in");
                                   LoginResult result;
                                   result.accessToken = std::move(token);
                                   finish(std::move(result));
                               }});
    request.buttons.push_back({CANCEL, cancel});
    request.onDismiss = cancel;
    _sheetShowing = _dialogs.Show(std::move(request));
    // The lambdas in the request hold copies of `finish`, so it is still usable here after the
    // request was moved away.
    if (!_sheetShowing) {
        LoginResult result;
        result.error = "the login sheet cannot be shown";
        finish(std::move(result));
    }
}

void SocialSdkStandIn::AnswerLater(std::uint64_t login) {
    SdkThread().PostToMain(
        [this, login] {
            // The player may have closed the sheet during the delay, or another login may have
            // begun; pressing then would answer the wrong dialog.
            if (_login != login || !_sheetShowing) return;
            // The answer is read when the timer fires, and anything but `token` presses Cancel.
            _dialogs.Press(_config.answer == SocialAnswer::token ? CONTINUE : CANCEL);
        },
        _config.answerSeconds);
}

} // namespace engine::sdk
