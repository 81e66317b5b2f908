#pragma once
// The drawn form of one native dialog: a canvas at the scene root holding a dimmed
// backdrop and a centred box with the title, the message and the buttons. It sizes
// itself to the screen (the box always fits: the canvas is at least 1080 × 1920 units)
// and passes the back key to the stand-in. Built by NativeDialogsStandIn only.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <cstdint>
#include <vector>

namespace engine {
class Scene;
}

namespace engine::ui {
class Button;
class CanvasScaler;
class RectTransform;
class Text;
} // namespace engine::ui

namespace engine::sdk {

class NativeDialogsStandIn;

struct DialogInfo;

class NativeDialogView : public ComponentT<NativeDialogView> {
  public:
    static constexpr float BOX_WIDTH = 900;
    static constexpr float PADDING = 64;
    static constexpr float TITLE_FONT = 58;
    static constexpr float MESSAGE_FONT = 46;
    static constexpr float BUTTON_FONT = 46;
    static constexpr float BUTTON_HEIGHT = 132;
    static constexpr float BUTTON_GAP = 28;
    // Up to this many buttons sit side by side; more are stacked.
    static constexpr int BUTTONS_IN_A_ROW = 2;

    std::uint64_t dialogId = 0;
    // The stand-in whose dialog this is (it outlives the view); the back key goes to it.
    NativeDialogsStandIn* dialogs = nullptr;

    // Builds the dialog's objects, kept across scene loads; the root is named
    // "NativeDialog" and carries the view. Buttons come in `info.buttons` order.
    static NativeDialogView* Create(Scene& scene, std::uint64_t dialogId, const DialogInfo& info,
                                    int sortOrder);

    // The buttons, in order (the caller wires their clicks).
    const std::vector<Ref<ui::Button>>& buttons() const { return _buttons; }
    // The box's rectangle and its texts (layout checks).
    ui::RectTransform* box() const { return _box.Get(); }
    ui::Text* titleText() const { return _title.Get(); }
    ui::Text* messageText() const { return _message.Get(); }

    // Sizes and places everything for the current screen.
    void Layout();

    void OnFrame() override;
    void OnLateFrame() override;

  private:
    Ref<ui::CanvasScaler> _scaler;
    Ref<ui::RectTransform> _box;
    Ref<ui::Text> _title;
    Ref<ui::Text> _message;
    std::vector<Ref<ui::Button>> _buttons;
    int _laidOutWidth = -1, _laidOutHeight = -1;
};

} // namespace engine::sdk
