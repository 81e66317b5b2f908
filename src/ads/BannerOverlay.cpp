#include "ads/BannerOverlay.h"

#include "engine/Screen.h"

float BannerOverlay::BannerHeight() {
    return engine::Screen::dpi() / DPI_DIVISOR;
}
