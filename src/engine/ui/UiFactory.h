#pragma once
// Builders for screens made in code. Each creates one object (active, or held when
// called inside a Scene::ActivationHold) with the components named and returns the
// main one; change any field afterwards. Children go under `parent` in its scene;
// a missing parent logs an error and returns nullptr. Main thread only.
#include "engine/Math.h"
#include "engine/render/Render.h"

#include <string>

namespace engine {
class Scene;
class SceneObject;
} // namespace engine

namespace engine::ui {

class Button;
class Canvas;
class Image;
class RectTransform;
class Text;

class UiFactory {
  public:
    // Canvas + CanvasScaler (scale with screen size) + RectTransform.
    static Canvas* CreateCanvas(Scene& scene, std::string name, int sortOrder, SceneObject* parent = nullptr,
                                Vector2 referenceResolution = {1080, 1920}, float matchWidthOrHeight = 0);
    // A rectangle of `size` at `anchoredPosition` from the anchor point `anchor`
    // (pivot at the centre).
    static RectTransform* CreateRect(SceneObject* parent, std::string name, Vector2 size,
                                     Vector2 anchoredPosition = {}, Vector2 anchor = {0.5f, 0.5f});
    // A rectangle that fills its parent.
    static RectTransform* CreateStretched(SceneObject* parent, std::string name);
    // A stretched image in `color` over the whole parent (a dimmed screen behind a
    // card, a page); it is a raycast target, so it takes every touch over it.
    static Image* CreateBackdrop(SceneObject* parent, std::string name, Color color);
    static Image* CreateImage(SceneObject* parent, std::string name, Vector2 size, Color color,
                              Shape shape = Shape::box, Vector2 anchoredPosition = {});
    static Text* CreateText(SceneObject* parent, std::string name, std::string text, float fontSize,
                            Vector2 size, Color color = Color::White(), Vector2 anchoredPosition = {});
    // An image with a button; a non-empty label adds a stretched child "Label" text.
    static Button* CreateButton(SceneObject* parent, std::string name, Vector2 size, Color color,
                                std::string label = {}, float fontSize = 48, Vector2 anchoredPosition = {});
};

} // namespace engine::ui
