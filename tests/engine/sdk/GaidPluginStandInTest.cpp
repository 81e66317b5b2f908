// The advertising-identifier plugin stand-in: answers on its own thread, on the
// engine's clock, as engine messages to the named object on the main thread.
#include "TestEngine.h"

#include "engine/scene/SceneObject.h"
#include "engine/sdk/EngineMessages.h"
#include "engine/sdk/gaid/GaidPluginStandIn.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using engine::sdk::GaidPluginStandIn;

struct Receiver : engine::ComponentT<Receiver>, engine::sdk::IMessageReceiver {
    std::vector<std::pair<std::string, std::string>> got;
    void OnEngineMessage(const std::string& method, const std::string& argument) override {
        got.emplace_back(method, argument);
    }
};

TEST(GaidPluginStandInTest, AnswersErrorsFirstThenTheIdentifierOnTheEngineClock) {
    testing_support::HeadlessEngine h;
    auto* receiver = h.scene().CreateObject("Getter_7")->AddComponent<Receiver>();
    auto& plugin = GaidPluginStandIn::Instance();
    plugin.Configure({"id-1", 1, 0.1});
    plugin.GetGaid("Getter_7");
    plugin.GetGaid("Getter_7");
    h.Frames(5);
    EXPECT_TRUE(receiver->got.empty()) << "0.1 s of engine time has not passed";
    h.Frames(3);
    ASSERT_EQ(receiver->got.size(), 2u);
    EXPECT_EQ(receiver->got[0],
              (std::pair<std::string, std::string>{"SubmitError", GaidPluginStandIn::ERROR_TEXT}));
    EXPECT_EQ(receiver->got[1], (std::pair<std::string, std::string>{"SubmitGaid", "id-1"}));
    EXPECT_EQ(plugin.requestCount(), 2);

    // An answer to an object that is gone is dropped with a warning, nothing more.
    testing_support::LogCapture log;
    plugin.GetGaid("Nobody");
    h.Frames(8);
    EXPECT_TRUE(log.Has("SubmitGaid to \"Nobody\" dropped"));
    plugin.Shutdown();
}

} // namespace
