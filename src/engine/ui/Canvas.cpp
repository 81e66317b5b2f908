#include "engine/ui/Canvas.h"

#include "engine/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/ui/CanvasDrawSource.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiSpace.h"

#include <algorithm>
#include <unordered_map>

namespace engine::ui {

namespace {

std::vector<Canvas*>& LiveCanvases() {
    static std::vector<Canvas*> live;
    return live;
}

// Sibling indices from the scene root down; roots are ranked by their place among the
// scene's objects (creation order).
std::vector<size_t> HierarchyPath(const SceneObject* o,
                                  std::unordered_map<const SceneObject*, size_t>& rootRank) {
    std::vector<size_t> path;
    const SceneObject* top = o;
    for (; top->parent(); top = top->parent()) {
        auto& siblings = top->parent()->children();
        path.push_back(
            static_cast<size_t>(std::find(siblings.begin(), siblings.end(), top) - siblings.begin()));
    }
    auto it = rootRank.find(top);
    if (it == rootRank.end()) {
        size_t rank = 0;
        if (Scene* scene = top->scene()) {
            auto& objects = scene->objects();
            for (; rank < objects.size(); ++rank)
                if (objects[rank].get() == top) break;
        }
        it = rootRank.emplace(top, rank).first;
    }
    path.push_back(it->second);
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace

float Canvas::scaleFactor() const {
    Canvas* root = rootCanvas();
    auto* scaler = root ? root->GetComponent<CanvasScaler>() : nullptr;
    return scaler ? scaler->CurrentScale() : 1.0f;
}

bool Canvas::isRootCanvas() const {
    return rootCanvas() == this;
}

Canvas* Canvas::rootCanvas() const {
    if (!gameObject()) return const_cast<Canvas*>(this);
    Canvas* root = RootCanvasOf(*gameObject());
    return root ? root : const_cast<Canvas*>(this);
}

Vector2 Canvas::size() const {
    if (!gameObject()) return {};
    UiSpace s = SpaceOf(*gameObject());
    return {s.rect.width, s.rect.height};
}

Vector2 Canvas::ScreenToCanvasPoint(Vector2 screenPoint) const {
    return RootSpace(scaleFactor()).ScreenToCanvas(screenPoint);
}

Vector2 Canvas::CanvasToScreenPoint(Vector2 canvasPoint) const {
    return RootSpace(scaleFactor()).CanvasToScreen(canvasPoint);
}

Rect Canvas::safeArea() const {
    float s = scaleFactor();
    Rect a = Screen::safeArea();
    return {a.x / s, a.y / s, a.width / s, a.height / s};
}

int Canvas::drawLayer() const {
    return CANVAS_LAYER_BASE + std::clamp(sortOrder, -MAX_SORT_ORDER, MAX_SORT_ORDER);
}

std::vector<Canvas*> Canvas::SortedCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : LiveCanvases())
        if (c->isActiveAndEnabled()) out.push_back(c);
    std::unordered_map<const SceneObject*, size_t> rootRank;
    std::unordered_map<const Canvas*, std::vector<size_t>> paths;
    auto pathOf = [&](const Canvas* c) -> const std::vector<size_t>& {
        auto it = paths.find(c);
        if (it == paths.end()) it = paths.emplace(c, HierarchyPath(c->gameObject(), rootRank)).first;
        return it->second;
    };
    std::stable_sort(out.begin(), out.end(), [&](const Canvas* a, const Canvas* b) {
        if (a->drawLayer() != b->drawLayer()) return a->drawLayer() < b->drawLayer();
        return pathOf(a) < pathOf(b);
    });
    return out;
}

void Canvas::OnEnable() {
    auto& live = LiveCanvases();
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
    AttachCanvasDrawSource();
}

void Canvas::OnDisable() {
    auto& live = LiveCanvases();
    std::erase(live, this);
    if (live.empty()) DetachCanvasDrawSource();
}

} // namespace engine::ui
