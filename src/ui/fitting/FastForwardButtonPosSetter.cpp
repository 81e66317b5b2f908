/*
 * Turns two heights on the screen, the banner's top and a world-space marker seen through a
 * camera, into canvas units and fits one rectangle between them. Enabling starts a two-frame wait
 * that ends in Set, which reads the scene and hands both edges to the static Compute. isSet gates
 * this path: Set returns early while it is true, and OnFrame clears it when the screen version has
 * moved on, so the placement runs again.
 */
#include "ui/fitting/FastForwardButtonPosSetter.h"

#include "ads/IAdnetworksManager.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/NumberText.h"
#include "engine/Screen.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <string>

namespace Zentrix::Scripts {

namespace {
std::string FormatFloat(float v) {
    return engine::NumberText(v);
}
} // namespace

FastForwardButtonPosSetter::Placement FastForwardButtonPosSetter::Compute(float bottom, float top,
                                                                          float pos) {
    float p = engine::math::Lerp(bottom, top, pos);
    // Distance from the centre to the nearer edge. With bottom 100, top 500 and pos 0.75, p is
    // 400, half is 100 and the height is 180. A top below the bottom makes this negative and ends
    // in the minimum height.
    float half = std::min(top - p, p - bottom);
    float height = 2 * half - EDGE_MARGIN;
    if (height < MIN_HEIGHT) {
        // The gap is too small for a usable area (a banner as tall as the band under the
        // field): it keeps a finger's height and stays clear of the banner.
        height = MIN_HEIGHT;
        // The area must not reach below the banner's top, so its centre sits at least half its
        // height above it. With bottom 100, top 140 and pos 0.75, p moves from 130 to 148 and the
        // area spans 100 to 196.
        p = std::max(p, bottom + MIN_HEIGHT * 0.5f);
    }
    return {p, height};
}

void FastForwardButtonPosSetter::OnCreate() {
    _rect = GetComponent<engine::ui::RectTransform>();
    if (auto* scaler = GetComponentInParent<engine::ui::CanvasScaler>())
        _rectScaler = scaler->GetComponent<engine::ui::RectTransform>();
}

void FastForwardButtonPosSetter::OnEnable() {
    if (!isSet) StartTask(SetAfterTwoFrames());
}

engine::Task FastForwardButtonPosSetter::SetAfterTwoFrames() {
    co_await engine::NextFrame();
    // Should two waits overlap, the later Set finds isSet true and changes nothing.
    co_await engine::NextFrame();
    Set();
}

void FastForwardButtonPosSetter::OnFrame() {
    if (isSet && _screenVersion != engine::Screen::version()) {
        isSet = false;
        Set();
    }
}

void FastForwardButtonPosSetter::Set() {
    if (isSet) return;
    engine::ui::RectTransform* rect = _rect.Get();
    engine::ui::RectTransform* canvas = _rectScaler.Get();
    engine::Camera* view = camera.Get();
    engine::SceneObject* marker = posBottom.Get();
    if (!rect || !canvas || !view || !marker) {
        engine::LogWarning("FastForwardButtonPosSetter: needs its rectangle, a canvas scaler above it, the "
                           "playfield's camera and the playfield-bottom marker");
        // isSet is still false here, so a later enable tries again; OnFrame does not, because it
        // acts only after a placement.
        return;
    }
    isSet = true;
    _screenVersion = engine::Screen::version();
    float canvasHeight = canvas->rect().height;
    float screenHeight = static_cast<float>(engine::Screen::height());
    // Pixels become canvas units by the ratio of the two heights: 150 pixels on a screen 1920 high
    // with a canvas 1280 high are 100 units.
    float bottom = IAdnetworksManager::BannerHeight() * canvasHeight / screenHeight;
    // Screen points count from the top; the canvas counts from the bottom.
    float markerFromBottom = screenHeight - view->WorldToScreenPoint(marker->transform.position()).y;
    float top = markerFromBottom * canvasHeight / screenHeight;
    Placement placed = Compute(bottom, top, pos);
    engine::LogInfo("###SET " + FormatFloat(placed.p));
    rect->sizeDelta.y = placed.height; // the width stays as configured
    rect->anchoredPosition = {0, placed.p};
}

void FastForwardButtonPosSetter::OnCloned(const engine::CloneMap& map) {
    posBottom = map.Map(posBottom);
    camera = map.Map(camera);
    _rect = map.Map(_rect);
    _rectScaler = map.Map(_rectScaler);
}

} // namespace Zentrix::Scripts
