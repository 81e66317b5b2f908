#pragma once
// The social SDK as the game sees it: initialise it (once per run; the completion
// callback runs when it is up), log app activations, and log in with a list of read
// permissions. A login ends with a result that carries an access token when the
// player logged in, and none when they cancelled or the login failed. SocialSdk() is
// the SDK in use (our stand-in, SocialSdkStandIn). Main thread only; callbacks run on
// the main thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine::sdk {

struct AccessToken {
    std::string tokenString;
    std::string userId;
    std::vector<std::string> permissions;
};

struct LoginResult {
    std::optional<AccessToken> accessToken;
    bool cancelled = false;
    // Empty unless the login failed.
    std::string error;
};

class ISocialSdk {
  public:
    virtual ~ISocialSdk() = default;
    virtual bool IsInitialized() const = 0;
    virtual void Init(std::function<void()> onInitComplete) = 0;
    virtual void ActivateApp() = 0;
    virtual void LogInWithReadPermissions(std::vector<std::string> permissions,
                                          std::function<void(LoginResult)> onResult) = 0;
};

ISocialSdk& SocialSdk();

} // namespace engine::sdk
