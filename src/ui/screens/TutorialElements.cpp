/*
 * Polls the shooter's firing flag on every frame and deactivates the owning object once it is set.
 */
#include "ui/screens/TutorialElements.h"

#include "engine/scene/SceneObject.h"
#include "game/shooting/ShootHandler.h"

namespace Zentrix::Scripts::GUIScripts {

void TutorialElements::OnFrame() {
    if (ShootHandler::instance && ShootHandler::instance->isShooting) gameObject()->SetActive(false);
}

} // namespace Zentrix::Scripts::GUIScripts
