#include "engine/ui/CanvasDrawSource.h"

#include "engine/render/Render.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/Graphic.h"

#include <unordered_map>

namespace engine::ui {

namespace {

class CanvasDrawSource : public DrawSource {
  public:
    void CollectDraws(DrawList& list) override {
        std::unordered_map<const Graphic*, Color> tints;
        for (Button* b : Button::LiveButtons())
            if (b->transition == Button::Transition::colorTint)
                if (Graphic* g = b->ResolvedTargetGraphic()) tints[g] = b->CurrentTint();
        for (const CanvasNode& node : WalkCanvases()) {
            if (node.group.alpha <= 0) continue;
            for (auto& c : node.object->components()) {
                auto* g = c->As<Graphic>();
                if (!g || !g->enabled() || g->isDestroyed()) continue;
                GraphicDrawContext ctx;
                ctx.space = node.space;
                ctx.groupAlpha = node.group.alpha;
                ctx.layer = node.canvas->drawLayer();
                if (auto it = tints.find(g); it != tints.end()) ctx.tint = it->second;
                g->Emit(ctx, list);
            }
        }
    }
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
    g_attached = false;
    UnregisterDrawSource(&g_source);
}

} // namespace engine::ui
