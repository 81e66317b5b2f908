#include "ui/shop/ShopCamera.h"

#include "engine/render/Render.h"
#include "engine/scene/SceneObject.h"

namespace Zentrix::Scripts::GUIScripts {

void ShopCamera::OnCreate() {
    // This override replaces the base version, so the base creation step has to be called
    // explicitly before the camera lookup.
    SceneInstance::OnCreate();
    currentCamera = GetComponent<engine::Camera>();
}

void ShopCamera::SetOpen(bool open) {
    if (auto* cam = currentCamera.Get()) cam->SetEnabled(open);
}

} // namespace Zentrix::Scripts::GUIScripts
