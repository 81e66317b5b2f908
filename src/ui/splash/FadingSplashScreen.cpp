/*
 * Runs the splash as three independent tasks started together: two fades and a timer that permits
 * the scene change. The tasks share only the colours and the load request prepared in OnStart, so
 * those must be ready first. The state line entry follows enabling and disabling separately.
 */
#include "ui/splash/FadingSplashScreen.h"

#include "engine/Log.h"
#include "engine/runtime/StateReport.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"

#include <algorithm>

namespace Zentrix::Scripts::SplashScreen {

void FadingSplashScreen::OnEnable() {
    // A handle of 0 or more means the entry is already registered; -1 means none.
    if (_stateHandle >= 0) return;
    // Appends rather than assigns: the screen manager reports into the same array.
    _stateHandle = engine::StateReport::Add("splash", [](nlohmann::ordered_json& state) {
        auto& screens = state["screens"];
        if (!screens.is_array()) screens = nlohmann::ordered_json::array();
        screens.push_back(SCREEN_NAME);
    });
}

void FadingSplashScreen::OnDisable() {
    if (_stateHandle < 0) return;
    engine::StateReport::Remove(_stateHandle);
    _stateHandle = -1;
}

void FadingSplashScreen::OnCloned(const engine::CloneMap& map) {
    screen1 = map.Map(screen1);
    screen2 = map.Map(screen2);
    logo = map.Map(logo);
    // A copied handle would make the clone skip its own registration and later remove the
    // original's entry. The load request is likewise dropped, not shared.
    _stateHandle = -1;
    async.reset();
}

void FadingSplashScreen::OnStart() {
    if (screen1) color1 = screen1->color;
    if (screen2) color2 = screen2->color;
    if (!screen1 || !screen2 || !logo)
        engine::LogError("FadingSplashScreen: a background or the logo is not set");

    engine::LogWarning("FadingSplashScreen: asynchronous load of the scene '" + gameSceneName + "' started");
    async = gameObject()->scene()->LoadSceneAsync(gameSceneName);
    // Held back straight after the request, so a quick load cannot replace the splash early.
    async->allowSceneActivation = false;

    // The colours start swapped, matching the fade at progress 0; each background ends on its own
    // authored colour.
    if (screen1) screen1->color = color2;
    if (screen2) screen2->color = color1;
    if (logo) {
        logoColor = logo->color;
        logoColor.a = 0;
        logo->color = logoColor;
    }

    StartTask(FadeBackgrounds());
    StartTask(FadeLogo());
    StartTask(ChangeScene());
}

float FadingSplashScreen::FadeStep() const {
    // A fadeTime of 0 or less finishes the fade in one step and avoids dividing by zero. With 2
    // seconds, a 0.02 second frame adds 0.01.
    return fadeTime > 0 ? engine::Time::deltaTime() / fadeTime : 1.0f;
}

engine::Task FadingSplashScreen::FadeBackgrounds() {
    float t = 0;
    while (t < 1) {
        t += FadeStep();
        if (screen1) screen1->color = engine::Color::Lerp(color2, color1, t);
        if (screen2) screen2->color = engine::Color::Lerp(color1, color2, t);
        co_await engine::EndOfFrame();
    }
}

engine::Task FadingSplashScreen::FadeLogo() {
    float t = 0;
    while (t < 1) {
        t += FadeStep();
        if (logo) {
            engine::Color c = logoColor;
            // The last step can carry t past 1, so alpha is clamped.
            c.a = std::clamp(t, 0.0f, 1.0f);
            logo->color = c;
        }
        co_await engine::EndOfFrame();
    }
}

engine::Task FadingSplashScreen::ChangeScene() {
    // With the defaults the fades take about 2 of these 5 seconds, leaving the finished splash on
    // view for the rest.
    co_await engine::Wait(minWaitTimeBeforeChangeScene);
    // The scene replaces the splash at the frame's load point once its load has finished.
    if (async) async->allowSceneActivation = true;
}

} // namespace Zentrix::Scripts::SplashScreen
