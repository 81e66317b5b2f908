#include "engine/sdl/SavePng.h"

#include "engine/Log.h"
#include "engine/sdl/web/PngWriter.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// The page has no image library: the canvas's pixels are written by our own small PNG
// writer into the module's file system, where the page reads them back
// (Module.zentrixFile(path) in zentrix-web.js).
namespace engine {

bool SaveSurfacePng(SDL_Surface* surface, const std::string& path) {
    auto fail = [&](const std::string& reason) {
        LogError("Screenshot '" + path + "' could not be written: " + reason);
        return false;
    };
    if (path.empty()) {
        LogError("Screenshot could not be written: no file name");
        return false;
    }
    if (!surface) return fail("no pixels");
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
    if (!rgb) return fail(SDL_GetError());
    std::string error;
    std::string bytes;
    if (SDL_LockSurface(rgb) == 0) {
        bytes = png::EncodeRgb(static_cast<const unsigned char*>(rgb->pixels), rgb->w, rgb->h,
                               static_cast<std::size_t>(rgb->pitch), error);
        SDL_UnlockSurface(rgb);
    } else {
        error = SDL_GetError();
    }
    SDL_FreeSurface(rgb);
    if (bytes.empty()) return fail(error);
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return fail(std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int closeError = std::fclose(file);
    if (!written || closeError != 0) {
        const std::string reason = errno ? std::strerror(errno) : "the file was cut short";
        std::remove(path.c_str());
        return fail(reason);
    }
    return true;
}

} // namespace engine
