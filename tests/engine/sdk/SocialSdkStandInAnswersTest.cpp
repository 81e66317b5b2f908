// The social SDK stand-in's answers still on their way when a newer login or a reset
// makes them stale: they are dropped, and the current one answers once.
#include "TestEngine.h"

#include "engine/sdk/social/SocialSdkStandIn.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::sdk::LoginResult;
using engine::sdk::SocialAnswer;
using engine::sdk::SocialSdkStandIn;

// Logins answer with the error at once (no sheet to press).
engine::sdk::SocialSdkStandInConfig ErrorAnswers() {
    engine::sdk::SocialSdkStandInConfig config;
    config.answer = SocialAnswer::error;
    return config;
}

TEST(SocialSdkStandInAnswers, AnAnswerMadeStaleByANewerLoginOrAResetIsDropped) {
    struct Case {
        const char* name;
        // Starts the work; `answered` counts the answers of the call at each index.
        std::function<void(SocialSdkStandIn&, std::vector<int>& answered)> run;
        std::vector<int> answers;
        bool initialized;
    };
    auto login = [](SocialSdkStandIn& s, std::vector<int>& answered, int index) {
        s.LogInWithReadPermissions({"public_profile"}, [&answered, index](LoginResult r) {
            EXPECT_EQ(r.error, SocialSdkStandIn::LOGIN_ERROR);
            ++answered[index];
        });
    };
    const std::vector<Case> cases = {
        {"one login", [&](SocialSdkStandIn& s, std::vector<int>& a) { login(s, a, 0); }, {1, 0}, false},
        {"a second login before the first answered",
         [&](SocialSdkStandIn& s, std::vector<int>& a) {
             login(s, a, 0);
             login(s, a, 1);
         },
         {0, 1},
         false},
        {"a reset before the login answered",
         [&](SocialSdkStandIn& s, std::vector<int>& a) {
             login(s, a, 0);
             s.Reset();
             s.Configure(ErrorAnswers());
         },
         {0, 0},
         false},
        {"initialising",
         [](SocialSdkStandIn& s, std::vector<int>& a) { s.Init([&a] { ++a[0]; }); },
         {1, 0},
         true},
        {"a reset before initialising completed",
         [](SocialSdkStandIn& s, std::vector<int>& a) {
             s.Init([&a] { ++a[0]; });
             s.Reset();
         },
         {0, 0},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::HeadlessEngine h;
        SocialSdkStandIn& sdk = SocialSdkStandIn::Instance();
        sdk.Reset();
        sdk.Configure(ErrorAnswers());
        std::vector<int> answered(2, 0);
        c.run(sdk, answered);
        h.Seconds(2);
        EXPECT_EQ(answered, c.answers);
        EXPECT_EQ(sdk.IsInitialized(), c.initialized);
        sdk.Reset();
    }
}

} // namespace
