#include "ui/screens/ReloadButton.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "game/progress/SaveStateController.h"
#include "game/session/GameManager.h"
#include "ui/screens/ScreenTransition.h"

namespace Zentrix::Scripts::GUIScripts {

void ReloadButton::OnCloned(const engine::CloneMap& map) {
    _panelGui = map.Map(_panelGui);
    game = map.Map(game);
    save = map.Map(save);
}

void ReloadButton::OnClick() {
    // The game runs again before the new game starts, so that a tutorial opened by
    // StartGame keeps it frozen while it is open.
    engine::Time::SetTimeScale(1);
    if (game) game->StartGame();
    ScreenTransition::Hide(_panelGui.Get());
}

void ReloadButton::OnClickHome() {
    if (auto* scene = gameObject()->scene()) scene->LoadScene(scene->activeSceneName());
    if (save) save->ForgetGame();
    engine::Time::SetTimeScale(1);
}

} // namespace Zentrix::Scripts::GUIScripts
