#pragma once
// A software renderer drawing into a surface of its own, and the comparisons the
// render caches' tests make between a cached and an uncached frame.
#include "engine/render/Renderer.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace testing_support {

struct SoftwareTarget {
    SDL_Surface* surface;
    SDL_Renderer* sdl;
    std::unique_ptr<engine::Renderer> renderer;
    SoftwareTarget(int w, int h, bool layerCache, bool shapeCache)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888)),
          sdl(SDL_CreateSoftwareRenderer(surface)), renderer(std::make_unique<engine::Renderer>(sdl)) {
        renderer->setLayerCache(layerCache);
        renderer->setShapeCache(shapeCache);
    }
    ~SoftwareTarget() {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    SoftwareTarget(const SoftwareTarget&) = delete;
    SoftwareTarget& operator=(const SoftwareTarget&) = delete;
};

// The largest difference of a colour channel between two surfaces of the same size,
// and where.
struct Difference {
    int most = 0;
    int x = -1, y = -1;
};
inline Difference Compare(SDL_Surface* a, SDL_Surface* b) {
    Difference d;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const auto* pa = static_cast<const Uint8*>(a->pixels) + y * a->pitch + x * 4;
            const auto* pb = static_cast<const Uint8*>(b->pixels) + y * b->pitch + x * 4;
            for (int c = 0; c < 3; ++c)
                if (std::abs(pa[c] - pb[c]) > d.most) d = {std::abs(pa[c] - pb[c]), x, y};
        }
    return d;
}

// How many pixels differ between two surfaces of the same size.
inline int DifferentPixels(SDL_Surface* a, SDL_Surface* b) {
    int n = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const auto* pa = static_cast<const Uint8*>(a->pixels) + y * a->pitch + x * 4;
            const auto* pb = static_cast<const Uint8*>(b->pixels) + y * b->pitch + x * 4;
            if (std::memcmp(pa, pb, 3) != 0) ++n;
        }
    return n;
}

inline engine::DrawItem Item(engine::Shape shape, engine::Vector2 center, engine::Vector2 size,
                             engine::Color color) {
    engine::DrawItem i;
    i.shape = shape;
    i.center = center;
    i.size = size;
    i.color = color;
    return i;
}

} // namespace testing_support
