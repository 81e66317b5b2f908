#pragma once
// Our social SDK. Initialising completes `initSeconds` later on the SDK's own thread (a
// StandInThread, so on the engine's clock) and answers on the main thread; an app
// activation is counted and logged ("Social SDK: app activated (<n>)"). A login
// answers `loginSeconds` later: with `answer` "error" it fails at once (no token, the
// error text); otherwise it shows the login sheet, a native dialog
// (NativeDialogsStandIn) titled SHEET_TITLE with the buttons "Dialog/Continue" (logged
// in: a token "zx-token-<n>") and "Dialog/Cancel" (cancelled: no token); the back key
// cancels too. With `autoAnswer` the sheet answers by itself `answerSeconds` after it
// showed, Continue for `answer` "token" and Cancel for "cancel".
#include "engine/sdk/social/SocialSdk.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::sdk {

class NativeDialogsStandIn;

enum class SocialAnswer { token, cancel, error };
// "token", "cancel", "error".
const char* SocialAnswerName(SocialAnswer answer);
std::optional<SocialAnswer> ParseSocialAnswer(std::string_view name);

struct SocialSdkStandInConfig {
    SocialAnswer answer = SocialAnswer::token;
    double initSeconds = 0.2; // engine real time each step takes
    double loginSeconds = 0.3;
    bool autoAnswer = false;
    double answerSeconds = 1.0;
};

class SocialSdkStandIn : public ISocialSdk {
  public:
    static constexpr const char* SHEET_TITLE = "Log in with Facebook";
    static constexpr const char* CONTINUE = "Continue";
    static constexpr const char* CANCEL = "Cancel";
    static constexpr const char* LOGIN_ERROR = "The login failed: the social network cannot be reached.";

    static SocialSdkStandIn& Instance();

    void Configure(const SocialSdkStandInConfig& config);
    SocialSdkStandInConfig config() const { return _config; }

    bool IsInitialized() const override { return _initialized; }
    void Init(std::function<void()> onInitComplete) override;
    void ActivateApp() override;
    void LogInWithReadPermissions(std::vector<std::string> permissions,
                                  std::function<void(LoginResult)> onResult) override;

    // Test support.
    int activationCount() const { return _activations; }
    int loginCount() const { return _logins; }
    bool isSheetShowing() const { return _sheetShowing; }
    // Default configuration, not initialised, counts cleared; a sheet still showing stays.
    void Reset();
    // Stops the SDK's thread; answers not yet given are dropped.
    void Shutdown();

  private:
    // The dialogs that show its sheets are handed over when the one stand-in is made.
    explicit SocialSdkStandIn(NativeDialogsStandIn& dialogs) : _dialogs(dialogs) {}
    NativeDialogsStandIn& _dialogs;
    void ShowSheet(std::uint64_t login, std::vector<std::string> permissions,
                   std::function<void(LoginResult)> onResult);
    void AnswerLater(std::uint64_t login);

    SocialSdkStandInConfig _config;
    bool _initialized = false, _sheetShowing = false;
    int _activations = 0, _logins = 0, _tokens = 0;
    std::uint64_t _login = 0, _generation = 0;
};

} // namespace engine::sdk
