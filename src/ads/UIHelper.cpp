/*
 * Assembles a message window from a canvas, a dimming backdrop and a white box with text, creating
 * each rectangle through CreateRect and then adding its visual component.
 */
#include "ads/UIHelper.h"

#include "engine/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Ui.h"

engine::ui::Canvas* UIHelper::CreateCanvas() {
    const engine::Vector2 screen{static_cast<float>(engine::Screen::width()),
                                 static_cast<float>(engine::Screen::height())};
    return engine::ui::UiFactory::CreateCanvas(*gameObject()->scene(), "UIHelperCanvas", SORT_ORDER, nullptr,
                                               screen, 0);
}

engine::ui::RectTransform* UIHelper::CreateRect(engine::SceneObject* parent, float w, float h) {
    // Both values must be -1 to mean the screen: on a 1920 × 1080 screen -1 × -1 becomes that
    // size, but -1 × 300 is passed on unchanged.
    if (w == -1 && h == -1) {
        w = static_cast<float>(engine::Screen::width());
        h = static_cast<float>(engine::Screen::height());
    }
    return engine::ui::UiFactory::CreateRect(parent, "Rect", {w, h});
}

void UIHelper::ShowUnhideableWindow(const std::string& message) {
    engine::ui::Canvas* canvas = CreateCanvas();
    engine::SceneObject* root = canvas->gameObject();
    auto* backdrop = CreateRect(root, -1, -1)->gameObject()->AddComponent<engine::ui::Image>();
    backdrop->shape = spriteZero();
    backdrop->color = engine::Color(0, 0, 0, 0.75f);
    auto* box = CreateRect(root, 500, 300);
    box->gameObject()->AddComponent<engine::ui::Image>()->color = engine::Color::White();
    // The text rectangle is as large as the box, so wrapping keeps lines within its 500 units of
    // width.
    auto* text = CreateRect(box->gameObject(), 500, 300)->gameObject()->AddComponent<engine::ui::Text>();
    text->text = message;
    text->fontSize = 40;
    text->color = engine::Color(0, 0, 0, 1);
    text->wrap = true;
}
