/*
 * Answers the desktop's questions about its display and hands web addresses and error boxes to
 * SDL, copying SDL's message into error on failure.
 */
#include "engine/platform/SystemUi.h"

#include "engine/os/Environment.h"

#include <SDL.h>

namespace engine::systemui {

bool HasDisplay() {
    return !os::EnvironmentValue("DISPLAY").empty() || !os::EnvironmentValue("WAYLAND_DISPLAY").empty();
}

bool OpenInBrowser(const std::string& url, std::string& error) {
    // Until SDL's video subsystem is up, nothing is opened and the call still returns true,
    // leaving error untouched.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return true;
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
}

bool ShowErrorBox(const std::string& title, const std::string& text, std::string& error) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0)
        return true;
    error = SDL_GetError();
    return false;
}

// The web view draws its pages itself on the desktop.
bool ShowPageFrame(const std::string&, std::function<void(const std::string&)>) {
    return false;
}

void ClosePageFrame() {}

} // namespace engine::systemui
