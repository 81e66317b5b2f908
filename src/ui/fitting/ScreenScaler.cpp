#include "ui/fitting/ScreenScaler.h"

#include "engine/render/Render.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasScaler.h"
#include "ui/fitting/ScreenScalerIgnore.h"

namespace Zentrix::Scripts {

namespace {
// Objects of the loaded scene: not templates, not kept across loads, not on their way out.
bool InLoadedScene(engine::SceneObject& o) {
    engine::SceneObject* root = o.root();
    return !o.isTemplate() && !root->isTemplate() && !root->isPersistent() && !o.isDestroyQueued();
}
} // namespace

void ScreenScaler::OnCreate() {
    if (_instance && _instance != this) {
        engine::SceneObject* go = gameObject();
        go->SetActive(false);
        go->scene()->Destroy(go);
        return;
    }
    _instance = this;
    gameObject()->scene()->MarkPersistent(gameObject());
}

void ScreenScaler::OnStart() {
    _sceneWitness = FindSceneWitness();
    ScaleAll();
}

void ScreenScaler::OnFrame() {
    if (_sceneWitness) return;
    if (engine::SceneObject* witness = FindSceneWitness()) {
        _sceneWitness = witness;
        OnSceneLoaded();
    }
}

void ScreenScaler::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

engine::SceneObject* ScreenScaler::FindSceneWitness() const {
    engine::Scene* scene = gameObject() ? gameObject()->scene() : nullptr;
    if (!scene) return nullptr;
    for (auto& o : scene->objects())
        if (!o->parent() && InLoadedScene(*o)) return o.get();
    return nullptr;
}

void ScreenScaler::ScaleAll() {
    engine::Scene* scene = gameObject() ? gameObject()->scene() : nullptr;
    if (!scene) return;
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
        camera->orthographicSize = camera->orthographicSize * aspectRatioOriginal / aspect;
        Remember(camera->gameObject());
    }
}

void ScreenScaler::FitToAspectRatio(engine::ui::CanvasScaler* scaler) {
    if (!scaler || isScaled(scaler->gameObject())) return;
    // The main camera shows the whole screen, so its aspect is the screen's.
    float aspect = engine::Camera::aspect();
    if (aspect < aspectRatioOriginal) {
        scaler->matchWidthOrHeight = aspect * scaler->matchWidthOrHeight / aspectRatioOriginal;
        Remember(scaler->gameObject());
    }
}

bool ScreenScaler::isScaled(const engine::SceneObject* object) {
    bool found = false;
    for (size_t i = _listScaled.size(); i-- > 0;) {
        engine::SceneObject* o = _listScaled[i].Get();
        if (!o) {
            _listScaled.erase(_listScaled.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (o == object) found = true;
    }
    return found;
}

} // namespace Zentrix::Scripts
