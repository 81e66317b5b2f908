#pragma once
#include <string>

namespace engine {
class SceneObject;
}

namespace Zentrix::Scripts {

class TagManager {
  public:
    // The `value` of the object's Tag, or "" when the object (or its Tag) is missing.
    static std::string GetTag(const engine::SceneObject* go);
};

} // namespace Zentrix::Scripts
