/*
 * Adjusts cameras and canvas scalers on screens narrower than the reference aspect and remembers
 * what they held before. ScaleAll gathers them from the scene and passes them to ScaleCamera and
 * FitToAspectRatio, which record the old value in _listScaled before changing it. That list both
 * prevents a second adjustment and lets Refit restore. OnFrame drives later passes: a new screen
 * version leads to Refit, and a lost witness object to another ScaleAll once a new one is found.
 */
#include "ui/fitting/ScreenScaler.h"

#include "engine/Screen.h"
#include "engine/render/Render.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasScaler.h"
#include "ui/fitting/ScreenScalerIgnore.h"

namespace Zentrix::Scripts {

namespace {
// Objects of the loaded scene: not templates, not kept across loads, not on their way out.
bool InLoadedScene(engine::SceneObject& o) {
    // Persistence is asked of the root alone, so a child of a kept object is left out together
    // with it.
    engine::SceneObject* root = o.root();
    return !o.isTemplate() && !root->isTemplate() && !root->isPersistent() && !o.isDestroyQueued();
}
} // namespace

void ScreenScaler::OnStart() {
    _sceneWitness = FindSceneWitness();
    ScaleAll();
}

void ScreenScaler::OnFrame() {
    if (_screenVersion != engine::Screen::version()) Refit();
    // While the witness exists the scene counts as unchanged, which spares a search through its
    // objects on every frame.
    if (_sceneWitness) return;
    if (engine::SceneObject* witness = FindSceneWitness()) {
        _sceneWitness = witness;
        OnSceneLoaded();
    }
}

engine::SceneObject* ScreenScaler::FindSceneWitness() const {
    engine::Scene* scene = gameObject() ? gameObject()->scene() : nullptr;
    if (!scene) return nullptr;
    for (auto& o : scene->objects())
        if (!o->parent() && InLoadedScene(*o)) return o.get();
    return nullptr;
}

void ScreenScaler::Refit() {
    // Old values must be back before ScaleAll runs, or the new factor would multiply values
    // already adjusted. An entry fills either the camera or the scaler, and the empty reference is
    // skipped.
    for (auto& entry : _listScaled) {
        if (auto* camera = entry.camera.Get()) camera->orthographicSize = entry.orthographicSize;
        if (auto* scaler = entry.scaler.Get()) scaler->matchWidthOrHeight = entry.matchWidthOrHeight;
    }
    // Without this, isScaled would turn away the objects just restored and they would stay
    // unfitted.
    _listScaled.clear();
    ScaleAll();
}

void ScreenScaler::ScaleAll() {
    engine::Scene* scene = gameObject() ? gameObject()->scene() : nullptr;
    if (!scene) return;
    // Noted here so that OnFrame does not refit for a screen this pass already covers.
    _screenVersion = engine::Screen::version();
    std::vector<engine::Camera*> cameras;
    std::vector<engine::ui::CanvasScaler*> scalers;
    for (auto& o : scene->objects()) {
        if (!InLoadedScene(*o) || o->GetComponent<ScreenScalerIgnore>()) continue;
        for (auto* c : o->GetComponents<engine::Camera>())
            cameras.push_back(c);
        for (auto* s : o->GetComponents<engine::ui::CanvasScaler>())
            scalers.push_back(s);
    }
    for (auto* c : cameras)
        ScaleCamera(c);
    for (auto* s : scalers)
        FitToAspectRatio(s);
}

void ScreenScaler::ScaleCamera(engine::Camera* camera) {
    if (!camera || isScaled(camera->gameObject())) return;
    float aspect = engine::Camera::aspect();
    if (aspect < aspectRatioOriginal) {
        _listScaled.push_back({engine::Ref<engine::SceneObject>(camera->gameObject()),
                               engine::Ref(camera),
                               camera->orthographicSize,
                               {},
                               0});
        // The visible width is size times aspect, so dividing by the narrower aspect keeps it. At
        // aspect 0.45 a size of 5 becomes 6.25, and both 5 × 0.5625 and 6.25 × 0.45 give 2.8125.
        camera->orthographicSize = camera->orthographicSize * aspectRatioOriginal / aspect;
    }
}

void ScreenScaler::FitToAspectRatio(engine::ui::CanvasScaler* scaler) {
    if (!scaler || isScaled(scaler->gameObject())) return;
    // The main camera shows the whole screen, so its aspect is the screen's.
    float aspect = engine::Camera::aspect();
    if (aspect < aspectRatioOriginal) {
        _listScaled.push_back({engine::Ref<engine::SceneObject>(scaler->gameObject()),
                               {},
                               0,
                               engine::Ref(scaler),
                               scaler->matchWidthOrHeight});
        // At aspect 0.45 a factor of 1 becomes 0.8 and 0.5 becomes 0.4; a factor of 0 stays 0.
        scaler->matchWidthOrHeight = aspect * scaler->matchWidthOrHeight / aspectRatioOriginal;
    }
}

bool ScreenScaler::isScaled(const engine::SceneObject* object) {
    bool found = false;
    // Running backwards keeps the indices still to be visited valid after an erase. The loop goes
    // on after a match so that stale entries are dropped in the same pass.
    for (size_t i = _listScaled.size(); i-- > 0;) {
        engine::SceneObject* o = _listScaled[i].object.Get();
        if (!o) {
            _listScaled.erase(_listScaled.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (o == object) found = true;
    }
    return found;
}

} // namespace Zentrix::Scripts
