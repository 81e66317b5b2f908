#pragma once
// The parts of the system's own user interface the device lends the program: its web
// browser and its message boxes. Main thread.
#include <string>

namespace engine::systemui {

// Hands `url` to the system's browser. True (nothing done) while the program has no
// window system up (headless runs); false with the reason when the browser could not
// be started.
bool OpenInBrowser(const std::string& url, std::string& error);
// Shows a modal error box until it is dismissed; false with the reason when none can
// be shown.
bool ShowErrorBox(const std::string& title, const std::string& text, std::string& error);

} // namespace engine::systemui
