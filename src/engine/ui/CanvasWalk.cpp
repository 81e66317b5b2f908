/*
 * Flattens the canvases into a list of nodes, each carrying the space and group state it inherits.
 * Every sorted canvas starts a depth-first walk that hands both down from parent to child, so
 * neither is recomputed from the root for each object.
 */
#include "engine/ui/CanvasWalk.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

namespace {

void Walk(SceneObject* o, Canvas* canvas, const UiSpace& space, const GroupState& group,
          std::vector<CanvasNode>& out) {
    out.push_back({o, canvas, space, group});
    for (SceneObject* child : o->children()) {
        if (!child->activeInHierarchy() || child->isDestroyQueued()) continue;
        if (child->GetComponent<Canvas>()) continue; // drawn as its own layer
        Walk(child, canvas, ChildSpace(space, *child), CanvasGroup::Apply(group, *child), out);
    }
}

} // namespace

std::vector<CanvasNode> WalkCanvases() {
    std::vector<CanvasNode> out;
    WalkCanvases(out);
    return out;
}

void WalkCanvases(std::vector<CanvasNode>& out) {
    out.clear();
    static std::vector<Canvas*> canvases; // kept between frames
    Canvas::SortedCanvases(canvases);
    for (Canvas* c : canvases) {
        SceneObject* o = c->gameObject();
        // The start state comes from the full parent chain, so a nested canvas still obeys the
        // groups above it.
        Walk(o, c, SpaceOf(*o), CanvasGroup::StateOf(*o), out);
    }
}

} // namespace engine::ui
