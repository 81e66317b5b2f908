#include "engine/sdl/SavePng.h"

#include "engine/Log.h"

// The page has no PNG writer (SDL_image is not part of the browser build): a
// screenshot of the canvas is the browser's to take.
namespace engine {

bool SaveSurfacePng(SDL_Surface*, const std::string& path) {
    LogError("Screenshot '" + path +
             "' could not be written: PNG files are not written in the browser build");
    return false;
}

} // namespace engine
