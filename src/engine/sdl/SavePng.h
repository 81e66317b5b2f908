#pragma once
// Writing a drawn frame as PNG, shared by the window and the off-screen presenter.
#include <string>

struct SDL_Surface;

namespace engine {

// Writes the surface to `path`; false (logged with the reason) when it cannot be written.
bool SaveSurfacePng(SDL_Surface* surface, const std::string& path);

} // namespace engine
