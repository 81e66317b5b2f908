#pragma once
// The advertising-identifier plugin as the game sees it: GetGaid(receiver) asks for
// the device's identifier, and the plugin answers later with an engine message to the
// scene object named `receiver` (EngineMessages.h): "SubmitGaid" with the identifier,
// or "SubmitError" with an error text. GaidPlugin() is the plugin in use (our
// stand-in, GaidPluginStandIn).
#include <string>

namespace engine::sdk {

class IGaidPlugin {
  public:
    virtual ~IGaidPlugin() = default;
    // Thread-safe; the answer arrives on the main thread.
    virtual void GetGaid(const std::string& receiverObjectName) = 0;
};

IGaidPlugin& GaidPlugin();

} // namespace engine::sdk
