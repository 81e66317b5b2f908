#include "ads/BannerOverlay.h"

#include "ads/IAdnetworksManager.h"
#include "engine/Screen.h"

float IAdnetworksManager::BannerHeight() {
    return BannerOverlay::BannerHeight();
}

float BannerOverlay::BannerHeight() {
    return engine::Screen::dpi() / DPI_DIVISOR;
}
