#pragma once
// Every object drawn on the canvases this frame, back to front: canvases by sort
// order, each in hierarchy order (an object before its children, children in order).
// Inactive objects and their subtrees are left out; a nested canvas's subtree comes
// with that canvas. Shared by the drawer, the hit test and the button look-ups.
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiSpace.h"

#include <vector>

namespace engine {
class SceneObject;
}

namespace engine::ui {

class Canvas;

struct CanvasNode {
    SceneObject* object = nullptr;
    Canvas* canvas = nullptr; // the canvas (layer) the object is drawn with
    UiSpace space;
    GroupState group;
};

// The pointers live until the scene changes; use the result within one call.
std::vector<CanvasNode> WalkCanvases();
// The same, into `out` (its storage is reused).
void WalkCanvases(std::vector<CanvasNode>& out);

} // namespace engine::ui
