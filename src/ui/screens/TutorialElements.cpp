/*
 * Deactivates its own object once the shooter reports shooting; nothing here activates it again.
 */
#include "ui/screens/TutorialElements.h"

#include "engine/scene/SceneObject.h"
#include "game/shooting/ShootHandler.h"

namespace Zentrix::Scripts::GUIScripts {

void TutorialElements::OnFrame() {
    if (shooter && shooter->isShooting) gameObject()->SetActive(false);
}

} // namespace Zentrix::Scripts::GUIScripts
