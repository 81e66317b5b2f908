/*
 * Switches the camera from the shop's opened and closed events, which are subscribed on creation
 * and dropped on destruction.
 */
#include "ui/shop/ShopCamera.h"

#include "engine/render/Render.h"
#include "engine/scene/SceneObject.h"
#include "game/progress/ShopEvents.h"

namespace Zentrix::Scripts::GUIScripts {

void ShopCamera::OnCreate() {
    SceneInstance::OnCreate();
    currentCamera = GetComponent<engine::Camera>();
    _shopEvents.Add(ShopEvents::onShopOpened, [this] {
        // Only the current scene instance reacts, so another ShopCamera still subscribed leaves
        // its camera alone.
        if (instance == this) SetOpen(true);
    });
    _shopEvents.Add(ShopEvents::onShopClosed, [this] {
        if (instance == this) SetOpen(false);
    });
}

void ShopCamera::OnDestroy() {
    SceneInstance::OnDestroy();
    _shopEvents.Clear();
}

void ShopCamera::SetOpen(bool open) {
    if (auto* cam = currentCamera.Get()) cam->SetEnabled(open);
}

} // namespace Zentrix::Scripts::GUIScripts
