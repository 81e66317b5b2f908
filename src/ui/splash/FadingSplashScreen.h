#pragma once
// The splash: cross-fades the colours of two backgrounds and fades the logo in while
// the game scene loads in the background, held back until the splash has shown for
// its minimum time. Before its first frame it takes the authored colours, starts the
// load and the three timed tasks (game time). While enabled it adds "splash" to the
// `screens` key of the state line. Main thread only.
#include "engine/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Graphic.h"

#include <memory>
#include <string>

namespace Zentrix::Scripts::SplashScreen {

class FadingSplashScreen : public engine::ComponentT<FadingSplashScreen> {
  public:
    // The name the state line lists while the splash shows.
    static constexpr const char* SCREEN_NAME = "splash";

    engine::Ref<engine::ui::Graphic> screen1;
    engine::Ref<engine::ui::Graphic> screen2;
    engine::Ref<engine::ui::Graphic> logo;
    // Taken before the first frame: the backgrounds' authored colours, and the logo's
    // with its alpha forced to 0.
    engine::Color color1;
    engine::Color color2;
    engine::Color logoColor;
    // The pending load of the game scene (shared with the Scene), empty before the first frame.
    std::shared_ptr<engine::AsyncLoad> async;
    float fadeTime = 2;
    float minWaitTimeBeforeChangeScene = 5;
    // The scene that replaces the splash.
    std::string gameSceneName = "Game";

    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;
    void OnCloned(const engine::CloneMap& map) override;

  private:
    engine::Task FadeBackgrounds();
    engine::Task FadeLogo();
    engine::Task ChangeScene();
    // Progress added by one frame of game time.
    float FadeStep() const;

    int _stateHandle = -1;
};

} // namespace Zentrix::Scripts::SplashScreen
