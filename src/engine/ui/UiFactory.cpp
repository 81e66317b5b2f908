/*
 * Builds UI objects by layering: NewChild makes the scene object, CreateRect and CreateStretched
 * give it a RectTransform, and the image, text and button builders add their component on top. A
 * failure in NewChild is logged there once and travels up as nullptr, so each builder checks the
 * result of the one below before using it. CreateCanvas goes to the scene directly, because a
 * canvas may have no parent.
 */
#include "engine/ui/UiFactory.h"

#include "engine/Log.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::ui {

namespace {
// Refuses a null parent and also one that belongs to no scene, since the new object is created
// through the parent's scene.
SceneObject* NewChild(SceneObject* parent, std::string name) {
    if (!parent || !parent->scene()) {
        LogError("UI: cannot create '" + name + "' without a parent");
        return nullptr;
    }
    return parent->scene()->CreateObject(std::move(name), parent);
}
} // namespace

Canvas* UiFactory::CreateCanvas(Scene& scene, std::string name, int sortOrder, SceneObject* parent,
                                Vector2 referenceResolution, float matchWidthOrHeight) {
    // Bypasses NewChild: a null parent is valid here and must not be reported as an error.
    SceneObject* o = scene.CreateObject(std::move(name), parent);
    o->AddComponent<RectTransform>();
    auto* scaler = o->AddComponent<CanvasScaler>();
    scaler->referenceResolution = referenceResolution;
    scaler->matchWidthOrHeight = matchWidthOrHeight;
    auto* canvas = o->AddComponent<Canvas>();
    canvas->sortOrder = sortOrder;
    return canvas;
}

RectTransform* UiFactory::CreateRect(SceneObject* parent, std::string name, Vector2 size,
                                     Vector2 anchoredPosition, Vector2 anchor) {
    SceneObject* o = NewChild(parent, std::move(name));
    if (!o) return nullptr;
    auto* rt = o->AddComponent<RectTransform>();
    // Both anchors share one point, so the rectangle has a size of its own instead of following
    // the parent's edges as in CreateStretched.
    rt->anchorMin = rt->anchorMax = anchor;
    rt->sizeDelta = size;
    rt->anchoredPosition = anchoredPosition;
    return rt;
}

RectTransform* UiFactory::CreateStretched(SceneObject* parent, std::string name) {
    SceneObject* o = NewChild(parent, std::move(name));
    if (!o) return nullptr;
    auto* rt = o->AddComponent<RectTransform>();
    rt->Stretch();
    return rt;
}

Image* UiFactory::CreateBackdrop(SceneObject* parent, std::string name, Color color) {
    RectTransform* rt = CreateStretched(parent, std::move(name));
    if (!rt) return nullptr;
    auto* image = rt->gameObject()->AddComponent<Image>();
    image->color = color;
    return image;
}

Image* UiFactory::CreateImage(SceneObject* parent, std::string name, Vector2 size, Color color, Shape shape,
                              Vector2 anchoredPosition) {
    // No anchor is passed, so the default {0.5, 0.5} applies and anchoredPosition counts from the
    // parent's centre.
    RectTransform* rt = CreateRect(parent, std::move(name), size, anchoredPosition);
    if (!rt) return nullptr;
    auto* image = rt->gameObject()->AddComponent<Image>();
    image->color = color;
    image->shape = shape;
    return image;
}

Text* UiFactory::CreateText(SceneObject* parent, std::string name, std::string text, float fontSize,
                            Vector2 size, Color color, Vector2 anchoredPosition) {
    RectTransform* rt = CreateRect(parent, std::move(name), size, anchoredPosition);
    if (!rt) return nullptr;
    auto* label = rt->gameObject()->AddComponent<Text>();
    label->text = std::move(text);
    label->fontSize = fontSize;
    label->color = color;
    return label;
}

Button* UiFactory::CreateButton(SceneObject* parent, std::string name, Vector2 size, Color color,
                                std::string label, float fontSize, Vector2 anchoredPosition) {
    Image* image = CreateImage(parent, std::move(name), size, color, Shape::roundedBox, anchoredPosition);
    if (!image) return nullptr;
    // A fifth of the shorter side: a 300 x 100 button gets a radius of 20.
    image->cornerRadius = std::min(size.x, size.y) * 0.2f;
    SceneObject* o = image->gameObject();
    auto* button = o->AddComponent<Button>();
    // An empty label creates no child at all, so code that looks for "Label" must expect it to be
    // missing.
    if (!label.empty()) {
        RectTransform* rt = CreateStretched(o, "Label");
        auto* text = rt->gameObject()->AddComponent<Text>();
        text->text = std::move(label);
        // Acts as an upper limit: Text has bestFit on by default, so a long label shrinks to the
        // button's rectangle.
        text->fontSize = fontSize;
        text->bold = true;
    }
    return button;
}

} // namespace engine::ui
