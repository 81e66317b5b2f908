#pragma once
// Opens `urlToOpen` with the system's URL handler. Main thread only.
#include "engine/scene/Component.h"

#include <string>

namespace Zentrix::Scripts::GUIScripts {

class OpenUrlButton : public engine::ComponentT<OpenUrlButton> {
  public:
    std::string urlToOpen;

    void OnClick();
};

} // namespace Zentrix::Scripts::GUIScripts
