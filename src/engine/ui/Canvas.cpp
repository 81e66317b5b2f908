/*
 * Converts between screen and canvas units through the root canvas's scale, and puts the active
 * canvases in drawing order. Enabling a canvas adds it to a shared list and attaches the draw
 * source; disabling the last one detaches it. SortedCanvases filters that list, builds a hierarchy
 * path for each canvas and sorts by draw layer first, then by path.
 */
#include "engine/ui/Canvas.h"

#include "engine/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/ui/CanvasDrawSource.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiSpace.h"

#include <algorithm>

namespace engine::ui {

namespace {

std::vector<Canvas*>& LiveCanvases() {
    static std::vector<Canvas*> live;
    return live;
}

// Appends the sibling indices from the scene root down; roots are ranked by their
// place among the scene's objects (creation order), looked up once per root.
void AppendHierarchyPath(const SceneObject* o, std::vector<std::pair<const SceneObject*, size_t>>& rootRanks,
                         std::vector<size_t>& out) {
    // Several paths share `out`, so only the part from here on is reversed at the end. The walk
    // goes upwards: the third child of the second child of a root ranked 4 pushes 2, 1, 4, which
    // becomes 4, 1, 2.
    const size_t start = out.size();
    const SceneObject* top = o;
    for (; top->parent(); top = top->parent()) {
        auto& siblings = top->parent()->children();
        out.push_back(
            static_cast<size_t>(std::find(siblings.begin(), siblings.end(), top) - siblings.begin()));
    }
    auto it = std::find_if(rootRanks.begin(), rootRanks.end(), [&](const auto& r) { return r.first == top; });
    if (it == rootRanks.end()) {
        // A root without a scene ranks 0; one not found among the scene's objects ranks after them
        // all.
        size_t rank = 0;
        if (Scene* scene = top->scene()) {
            auto& objects = scene->objects();
            for (; rank < objects.size(); ++rank)
                if (objects[rank].get() == top) break;
        }
        rootRanks.push_back({top, rank});
        it = rootRanks.end() - 1;
    }
    out.push_back(it->second);
    std::reverse(out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
}

} // namespace

// Nested canvases take the root's scale, and a root without a scaler counts one canvas unit as one
// pixel.
float Canvas::scaleFactor() const {
    Canvas* root = rootCanvas();
    auto* scaler = root ? root->GetComponent<CanvasScaler>() : nullptr;
    return scaler ? scaler->CurrentScale() : 1.0f;
}

bool Canvas::isRootCanvas() const {
    return rootCanvas() == this;
}

// Falls back to this canvas when no root is found, so a canvas without an object counts as its own
// root.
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

// In canvas units: at scale 2, a safe area of 900 x 1600 pixels at (0, 100) becomes 450 x 800 at
// (0, 50).
Rect Canvas::safeArea() const {
    float s = scaleFactor();
    Rect a = Screen::safeArea();
    return {a.x / s, a.y / s, a.width / s, a.height / s};
}

// Orders beyond the limit are clamped to the same layer, where the hierarchy then decides between
// them.
int Canvas::drawLayer() const {
    return CANVAS_LAYER_BASE + std::clamp(sortOrder, -MAX_SORT_ORDER, MAX_SORT_ORDER);
}

std::vector<Canvas*> Canvas::SortedCanvases() {
    std::vector<Canvas*> out;
    SortedCanvases(out);
    return out;
}

void Canvas::SortedCanvases(std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : LiveCanvases())
        if (c->isActiveAndEnabled()) out.push_back(c);
    if (out.size() < 2) return;
    // Scratch kept between frames: drawing a frame allocates nothing.
    static std::vector<std::pair<const SceneObject*, size_t>> rootRanks;
    static std::vector<size_t> paths;
    static std::vector<std::pair<size_t, size_t>> spans;
    static std::vector<uint32_t> order;
    static std::vector<Canvas*> unsorted;
    rootRanks.clear();
    paths.clear();
    spans.clear();
    for (Canvas* c : out) {
        const size_t start = paths.size();
        AppendHierarchyPath(c->gameObject(), rootRanks, paths);
        // Kept as offsets because `paths` may reallocate while later canvases are appended, which
        // would invalidate iterators.
        spans.push_back({start, paths.size()});
    }
    order.resize(out.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Indices are sorted so that each canvas stays matched with its span. On equal layers, path 4,
    // 1 comes before 4, 1, 2, so a parent is drawn before a canvas nested in it, and 4, 1, 2
    // before 4, 2, so earlier siblings come first with all they contain.
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const int la = out[a]->drawLayer(), lb = out[b]->drawLayer();
        if (la != lb) return la < lb;
        const auto pa = paths.begin() + static_cast<std::ptrdiff_t>(spans[a].first);
        const auto pb = paths.begin() + static_cast<std::ptrdiff_t>(spans[b].first);
        const auto ea = paths.begin() + static_cast<std::ptrdiff_t>(spans[a].second);
        const auto eb = paths.begin() + static_cast<std::ptrdiff_t>(spans[b].second);
        if (std::lexicographical_compare(pa, ea, pb, eb)) return true;
        if (std::lexicographical_compare(pb, eb, pa, ea)) return false;
        return a < b; // stable
    });
    // Copied because filling `out` in place would overwrite pointers still to be read: with order
    // 2, 0, 1 the first write replaces the entry that the second one needs.
    unsorted.assign(out.begin(), out.end());
    for (size_t k = 0; k < order.size(); ++k)
        out[k] = unsorted[order[k]];
}

void Canvas::OnEnable() {
    auto& live = LiveCanvases();
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
    AttachCanvasDrawSource();
}

void Canvas::OnDisable() {
    auto& live = LiveCanvases();
    std::erase(live, this);
    // The draw source is shared, so it stays attached while another canvas is still enabled.
    if (live.empty()) DetachCanvasDrawSource();
}

} // namespace engine::ui
