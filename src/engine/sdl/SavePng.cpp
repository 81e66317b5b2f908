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
    // The file is closed here, not by SDL_image: a full disk often shows only when
    // the buffered bytes are flushed at the close, and that must count as a failure.
    if (SDL_RWops* file = SDL_RWFromFile(path.c_str(), "wb")) {
        int saved = IMG_SavePNG_RW(surface, file, 0);
        int closed = SDL_RWclose(file);
        if (saved == 0 && closed == 0) return true;
    }
    std::string reason = SDL_GetError();
    if (reason.empty()) reason = errno ? std::strerror(errno) : "unknown error";
    LogError("Screenshot '" + path + "' could not be written: " + reason);
    return false;
}

} // namespace engine
