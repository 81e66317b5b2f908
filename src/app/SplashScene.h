#pragma once
// The authored splash scene "Splash": a camera, one canvas with the two backgrounds
// (the whole screen, and a disc behind the logo) and the game's emblem centred in the
// safe area, and the FadingSplashScreen that fades them and then hands over to the
// game scene.
#include "engine/Math.h"

#include <string>

namespace engine {
class Scene;
}

namespace Zentrix::Scripts {

struct SplashSceneConfig {
    // The authored background colours: the screen ends in color1 (the game's own
    // background, so the hand-over does not flash) and the disc in color2; they start
    // the other way round.
    engine::Color color1 = engine::Color::RGBA8(0x12, 0x14, 0x22);
    engine::Color color2 = engine::Color::RGBA8(0x27, 0x2C, 0x52);
    engine::Color logoColor = engine::Color::White();
    float fadeTime = 2;
    float minWaitTimeBeforeChangeScene = 5;
    std::string gameSceneName = "Game";
};

// Builds the splash into `scene` (empty or freshly cleared). The safe area is read
// from engine::Screen now.
void BuildSplashScene(engine::Scene& scene, const SplashSceneConfig& config = {});

// Registers the scene "Splash", which loads the scene "Game" (registered separately)
// in the background. Call at start-up; a repeat call replaces the configuration used
// by later loads.
void RegisterSplashScene();
void RegisterSplashScene(SplashSceneConfig config);

} // namespace Zentrix::Scripts
