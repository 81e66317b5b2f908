#pragma once
// Builds a message window in code: a screen-covering canvas with a dimmed backdrop
// and a 500 × 300 box holding the message. Nothing closes the window. Main thread.
#include "engine/render/Render.h"
#include "engine/scene/Component.h"

#include <string>

namespace engine::ui {
class Canvas;
class RectTransform;
} // namespace engine::ui

class UIHelper : public engine::ComponentT<UIHelper> {
  public:
    static constexpr int SORT_ORDER = 90;

    void ShowUnhideableWindow(const std::string& message);
    // A canvas scaled with the screen, the screen's pixel size as reference, width match.
    engine::ui::Canvas* CreateCanvas();
    // A rectangle under `parent`; -1 × -1 is the screen's pixel size.
    engine::ui::RectTransform* CreateRect(engine::SceneObject* parent, float w, float h);
    // The blank image the window is drawn with: our images are procedural, so the
    // "sprite" is a plain box shape.
    engine::Shape spriteZero() const { return engine::Shape::box; }
};
