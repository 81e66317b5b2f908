#include "engine/sdl/SavePng.h"

#include "engine/Log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cerrno>
#include <cstring>

namespace engine {

bool SaveSurfacePng(SDL_Surface* surface, const std::string& path) {
    if (path.empty()) {
        LogError("Screenshot could not be written: no file name");
        return false;
    }
    SDL_ClearError();
    errno = 0;
    if (IMG_SavePNG(surface, path.c_str()) == 0) return true;
    std::string reason = SDL_GetError();
    if (reason.empty()) reason = errno ? std::strerror(errno) : "unknown error";
    LogError("Screenshot '" + path + "' could not be written: " + reason);
    return false;
}

} // namespace engine
