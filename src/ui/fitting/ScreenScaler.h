#pragma once
// Widens the view on screens narrower than the 9:16 layout: cameras show the width
// of a 9:16 screen and canvas scalers lean toward matching the width. Applied to
// every camera and canvas scaler of the scene (inactive ones included; templates,
// objects kept across loads and objects marked ScreenScalerIgnore excepted) before
// the first frame and again after each scene load; no object is adjusted twice.
// When the screen changes (a resized window, another safe area) everything adjusted
// goes back to its authored values and is fitted to the new screen.
// One per application, kept across scene loads. Main thread only.
#include "core/SingletonMono.h"
#include "engine/render/Render.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/CanvasScaler.h"

#include <vector>

namespace Zentrix::Scripts {

class ScreenScaler : public SingletonMono<ScreenScaler> {
  public:
    // Reference aspect, width over height.
    float aspectRatioOriginal = 0.5625f;

    // instance(): the application's scaler (found or made on first access).

    void ScaleAll();
    // Shows a 9:16 screen's width on a narrower screen; nothing on 9:16 or wider.
    void ScaleCamera(engine::Camera* camera);
    // match factor × camera aspect / aspectRatioOriginal on a narrower screen.
    void FitToAspectRatio(engine::ui::CanvasScaler* scaler);
    // The scene changed under the scaler: adjusts what the new scene brought.
    void OnSceneLoaded() { ScaleAll(); }

    void OnStart() override;
    // The screen changed: every adjusted object gets its authored values back, then
    // the scene is fitted anew.
    void Refit();

    // Notices a scene load (the first object of the previous scene is gone) and
    // adjusts the new scene; notices a change of the screen and refits.
    void OnFrame() override;

  private:
    // Whether the object was adjusted; forgets entries whose objects are gone.
    bool isScaled(const engine::SceneObject* object);
    // An adjusted object and what it held before.
    struct Scaled {
        engine::Ref<engine::SceneObject> object;
        engine::Ref<engine::Camera> camera;
        float orthographicSize = 0;
        engine::Ref<engine::ui::CanvasScaler> scaler;
        float matchWidthOrHeight = 0;
    };
    // The first root object of the loaded scene (not kept across loads), or nullptr.
    engine::SceneObject* FindSceneWitness() const;

    std::vector<Scaled> _listScaled;
    unsigned long long _screenVersion = 0; // Screen::version() last fitted to
    engine::Ref<engine::SceneObject> _sceneWitness;
};

} // namespace Zentrix::Scripts
