/*
 * Turns the enabled canvases into draw items. A frame first gathers the tints that buttons put on
 * graphics, then walks the canvases back to front and has each live graphic emit itself with its
 * node's space, group alpha, layer and tint. One static source does this, and a flag keeps it
 * registered at most once however often attach is called.
 */
#include "engine/ui/CanvasDrawSource.h"

#include "engine/render/Render.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/Graphic.h"

#include <utility>
#include <vector>

namespace engine::ui {

namespace {

class CanvasDrawSource : public DrawSource {
  public:
    void CollectDraws(DrawList& list) override {
        // Buffers kept between frames: a steady frame allocates nothing.
        _tints.clear();
        for (Button* b : Button::LiveButtons())
            if (b->transition == Button::Transition::colorTint)
                if (Graphic* g = b->ResolvedTargetGraphic()) _tints.push_back({g, b->CurrentTint()});
        WalkCanvases(_nodes);
        for (const CanvasNode& node : _nodes) {
            // Skips this node only, not its subtree: a child whose group ignores its parents
            // starts again from alpha 1 and still has to be drawn.
            if (node.group.alpha <= 0) continue;
            for (auto& c : node.object->components()) {
                auto* g = c->As<Graphic>();
                if (!g || !g->enabled() || g->isDestroyed()) continue;
                GraphicDrawContext ctx;
                ctx.space = node.space;
                ctx.groupAlpha = node.group.alpha;
                ctx.layer = node.canvas->drawLayer();
                // The last button to name a graphic sets its tint.
                for (auto it = _tints.rbegin(); it != _tints.rend(); ++it)
                    if (it->first == g) {
                        ctx.tint = it->second;
                        break;
                    }
                g->Emit(ctx, list);
            }
        }
    }

  private:
    std::vector<std::pair<const Graphic*, Color>> _tints;
    std::vector<CanvasNode> _nodes;
};

CanvasDrawSource g_source;
bool g_attached = false;

} // namespace

void AttachCanvasDrawSource() {
    if (g_attached) return;
    g_attached = true;
    RegisterDrawSource(&g_source);
}

void DetachCanvasDrawSource() {
    if (!g_attached) return;
    // Cleared so that a later attach registers the source again.
    g_attached = false;
    UnregisterDrawSource(&g_source);
}

} // namespace engine::ui
