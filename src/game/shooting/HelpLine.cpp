/*
 * Copies the arrow's local scale onto its own object every frame, after noting one child sprite's
 * colours at creation.
 */
#include "game/shooting/HelpLine.h"

#include "engine/render/Render.h"
#include "engine/scene/SceneObject.h"
#include "game/shooting/Arrow.h"

namespace Zentrix::Scripts {

void HelpLine::OnCreate() {
    SceneInstance::OnCreate();
    for (auto* child : gameObject()->children())
        if (auto* s = child->GetComponentInChildren<engine::SpriteRenderer>(true)) {
            spriteRenderer = s;
            break;
        }
    // Without a sprite both colours keep their defaults; with one they differ in alpha only.
    if (spriteRenderer) {
        helpLineBaseColor = spriteRenderer->color;
        helpLineHiddenAlphaColor = helpLineBaseColor;
        helpLineHiddenAlphaColor.a = 0;
    }
}

void HelpLine::OnFrame() {
    if (arrow) transform().SetLocalScale(arrow->transform().localScale());
}

} // namespace Zentrix::Scripts
