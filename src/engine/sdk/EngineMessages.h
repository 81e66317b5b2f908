#pragma once
// Messages from the platform to a scene object by name, the way a platform plugin
// answers the game: the named object's components that take messages receive the
// method name and one text argument. Main thread only.
#include <string>

namespace engine::sdk {

class IMessageReceiver {
  public:
    virtual ~IMessageReceiver() = default;
    virtual void OnEngineMessage(const std::string& method, const std::string& argument) = 0;
};

// Delivers `method(argument)` to every enabled receiver on the first active object
// named `objectName` in the current scene (persistent objects included). False, and
// a warning naming the object and the method, when there is no such object or it has
// no receiver.
bool SendEngineMessage(const std::string& objectName, const std::string& method, const std::string& argument);

} // namespace engine::sdk
