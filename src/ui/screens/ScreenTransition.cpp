/*
 * Chooses between a canvas-driven transition and a plain active switch. IsShown treats a screen
 * that is still playing its disappear effects as hidden, so Show can bring it back during them.
 */
#include "ui/screens/ScreenTransition.h"

#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "ui/effects/GUICanvas.h"

namespace Zentrix::Scripts::GUIScripts {

using GUIEffects::GUICanvas;

void ScreenTransition::Show(engine::SceneObject* screen) {
    if (!screen || IsShown(screen)) return;
    if (auto* canvas = screen->GetComponent<GUICanvas>()) {
        canvas->activateCanvas();
        return;
    }
    screen->SetActive(true);
}

void ScreenTransition::Hide(engine::SceneObject* screen) {
    if (!screen) return;
    auto* canvas = screen->GetComponent<GUICanvas>();
    // An object inactive in the hierarchy or a frozen game goes straight to SetActive(false), so
    // the hide does not wait for effects.
    if (canvas && screen->activeInHierarchy() && engine::Time::timeScale() > 0) {
        canvas->deactivateCanvas();
        return;
    }
    screen->SetActive(false);
}

bool ScreenTransition::IsShown(const engine::SceneObject* screen) {
    if (!screen || !screen->activeInHierarchy()) return false;
    auto* canvas = screen->GetComponent<GUICanvas>();
    return !(canvas && canvas->isDeactivating);
}

} // namespace Zentrix::Scripts::GUIScripts
