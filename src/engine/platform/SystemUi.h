#pragma once
// The parts of the system's own user interface the device lends the program: its web
// browser and its message boxes. Main thread.
#include <functional>
#include <string>

namespace engine::systemui {

// True when the program's window can be shown: a display server is named (X11 or
// Wayland) on the desktop; a browser page always has its canvas.
bool HasDisplay();
// Hands `url` to the system's browser. True (nothing done) while the program has no
// window system up (headless runs); false with the reason when the browser could not
// be started.
bool OpenInBrowser(const std::string& url, std::string& error);
// Shows a modal error box until it is dismissed; false with the reason when none can
// be shown.
bool ShowErrorBox(const std::string& title, const std::string& text, std::string& error);

// Shows the page at `url` over the program's window in a frame of the system's own (a
// browser's <iframe>); the page's console lines go to `onConsole`, in a drain of the
// main-thread queue. False (nothing shown) where the system has no such frame: the
// caller draws the page itself. A second call replaces the page.
bool ShowPageFrame(const std::string& url, std::function<void(const std::string&)> onConsole);
// Takes the frame away (nothing when none is shown); `onConsole` is not called again.
void ClosePageFrame();

} // namespace engine::systemui
