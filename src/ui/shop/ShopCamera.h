#pragma once
// The shop's own camera, enabled only while the shop is open. The shop screen itself
// is a canvas; the game's main camera keeps drawing the world under it, so the shop
// camera is placed after the main camera and never becomes the drawing one.
// One per scene; main thread only.
#include "core/SceneInstance.h"
#include "game/session/GameEvent.h"

namespace engine {
class Camera;
}

namespace Zentrix::Scripts::GUIScripts {

class ShopCamera : public SceneInstance<ShopCamera> {
  public:
    // The camera on this object, found on creation.
    engine::Ref<engine::Camera> currentCamera;

    // Enables or disables currentCamera (nothing without one).
    void SetOpen(bool open);

    // Finds the camera and follows the shop's opening and closing (ShopEvents).
    void OnCreate() override;
    void OnDestroy() override;

  private:
    EventSubscriptions _shopEvents;
};

} // namespace Zentrix::Scripts::GUIScripts
