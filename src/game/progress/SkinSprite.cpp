/*
 * Copies a skin's colours and shapes onto a ball picture, with one overload for UI images and one
 * for world sprites. Both paint the ball, then reach its Rim and Mark children through Part and
 * disable those the skin does not use, so a picture can be repainted with another skin.
 */
#include "game/progress/SkinSprite.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace Zentrix::Scripts {

namespace {

template <class T> T* Part(const engine::SceneObject& ball, const char* name) {
    if (engine::Transform* t = ball.transform.Find(name)) return t->gameObject()->GetComponent<T>();
    return nullptr;
}

} // namespace

void SkinSprite::Paint(engine::ui::Image& ball) const {
    ball.shape = engine::Shape::circle;
    ball.preserveAspect = true;
    ball.color = color;
    ball.color2 = color2;
    ball.useGradient = true;
    const engine::SceneObject& o = *ball.gameObject();
    if (auto* rim = Part<engine::ui::Image>(o, RIM)) {
        rim->color = rimColor;
        rim->SetEnabled(rimColor.a > 0);
    }
    if (auto* m = Part<engine::ui::Image>(o, MARK)) {
        m->SetEnabled(mark.has_value());
        if (mark) {
            m->shape = *mark;
            m->color = markColor;
            m->preserveAspect = true;
            if (auto* rt = m->GetComponent<engine::ui::RectTransform>()) {
                // A markSize of 0.5 gives h = 0.25 and anchors from 0.25 to 0.75. With sizeDelta
                // zero the mark fills exactly that share and scales with the ball image.
                const float h = markSize * 0.5f;
                rt->SetAnchors({0.5f - h, 0.5f - h}, {0.5f + h, 0.5f + h});
                rt->sizeDelta = {};
                rt->anchoredPosition = {};
            }
        }
    }
}

void SkinSprite::Paint(engine::SpriteRenderer& ball) const {
    ball.shape = engine::Shape::circle;
    ball.color = color;
    ball.color2 = color2;
    ball.useGradient = true;
    const engine::SceneObject& o = *ball.gameObject();
    if (auto* rim = Part<engine::SpriteRenderer>(o, RIM)) {
        rim->color = rimColor;
        rim->SetEnabled(rimColor.a > 0);
    }
    if (auto* m = Part<engine::SpriteRenderer>(o, MARK)) {
        m->SetEnabled(mark.has_value());
        if (mark) {
            m->shape = *mark;
            m->color = markColor;
            // Computed from the ball's size at this moment, with no anchors to follow it, so a
            // later change of ball.size needs another Paint.
            m->size = ball.size * markSize;
        }
    }
}

} // namespace Zentrix::Scripts
