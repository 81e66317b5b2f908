/*
 * Passes a configured address to the platform on a click; an empty address is logged and nothing
 * is opened.
 */
#include "ui/screens/OpenUrlButton.h"

#include "engine/Log.h"
#include "engine/platform/Platform.h"

namespace Zentrix::Scripts::GUIScripts {

void OpenUrlButton::OnClick() {
    if (urlToOpen.empty()) {
        engine::LogWarning("OpenUrlButton: no address to open");
        return;
    }
    engine::Platform::OpenURL(urlToOpen);
}

} // namespace Zentrix::Scripts::GUIScripts
