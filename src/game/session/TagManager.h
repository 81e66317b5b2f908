#pragma once
#include <string>

namespace engine {
class SceneObject;
}

namespace Zentrix::Scripts {

class TagManager {
  public:
    // The `value` of the object's Tag, or "" when the object (or its Tag) is missing.
    // Valid while the Tag lives (contact handlers compare it at once).
    static const std::string& GetTag(const engine::SceneObject* go);
};

} // namespace Zentrix::Scripts
