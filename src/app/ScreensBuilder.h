#pragma once
// The game scene's screens: main menu, in-game bar, pause, tutorial, game over and the
// continue offer, each a canvas with its buttons bound to the screen components, and
// the screen manager that holds them. Layout in canvas units of a 1080-wide design
// (the height follows the screen), fitted to the safe area.
namespace engine {
class Scene;
}

namespace Zentrix::Scripts {

class OneMoreChanceController;

// Builds the screens into `scene` and registers the `screens` key of the state line.
// Uses the scene's GUIManager when it has one (else adds it), hands the continue offer's
// panel to the one-more-chance controller and, when the scene has an object named
// "ShopGUI", gives it to the manager as the shop screen. The screens are handed the
// scene's GameManager, ScoreHandler, ShootHandler, Arrow and SaveStateController (and its
// ShopHandler when there is one), so those are built first: a scene without one of them
// stops the build with a std::logic_error naming it. A scene that already has its
// screens is left as it is. Call while building the game scene, before its first frame
// (inside or outside its activation hold). Returns the one-more-chance controller
// (persistent; found or created), for the game to be handed. Main thread only.
OneMoreChanceController* BuildScreens(engine::Scene& scene);

} // namespace Zentrix::Scripts
