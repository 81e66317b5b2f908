#include "engine/sdk/dialogs/NativeDialogView.h"

#include "engine/Screen.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/scene/Scene.h"
#include "engine/sdk/dialogs/NativeDialogsStandIn.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <string>

namespace engine::sdk {

namespace {

constexpr Color BACKDROP = Color{0, 0, 0, 0.55f};
constexpr Color BOX = Color::RGBA8(250, 250, 252);
constexpr Color TITLE = Color::RGBA8(28, 30, 36);
constexpr Color MESSAGE = Color::RGBA8(72, 76, 88);
constexpr Color ACCENT = Color::RGBA8(38, 110, 230);
constexpr Color SECONDARY = Color::RGBA8(230, 233, 240);
constexpr float SECTION_GAP = 36;    // between title and message
constexpr float BUTTONS_GAP = 56;    // between the texts and the buttons
constexpr float SCREEN_MARGIN = 120; // canvas units kept free above and below the box
constexpr float MIN_MESSAGE_HEIGHT = 120;
constexpr float MAX_TITLE_LINES = 3;

bool IsBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(),
                       [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n'; });
}

// Height of `text` wrapped to `width` canvas units at `font` units, on a canvas of
// `scale` pixels per unit.
float WrappedHeight(const std::string& text, float font, bool bold, float width, float scale) {
    if (IsBlank(text)) return 0;
    Vector2 px = MeasureText(text, font * scale, bold, width * scale);
    // A little room so that rounding in the fit never shrinks a text that fits.
    return px.y / scale + font * 0.1f;
}

// Places `rt` with its top edge `top` units below the box's top, centred across.
void PlaceFromTop(ui::RectTransform* rt, float top, Vector2 size) {
    rt->anchorMin = rt->anchorMax = {0.5f, 1};
    rt->pivot = {0.5f, 1};
    rt->anchoredPosition = {0, -top};
    rt->sizeDelta = size;
}

ui::Text* AddText(SceneObject* parent, const char* name, const std::string& text, float font, bool bold,
                  Color color) {
    ui::Text* t = ui::UiFactory::CreateText(parent, name, text, font, {100, 100}, color);
    t->bold = bold;
    t->wrap = true;
    t->minFontSize = 16;
    t->gameObject()->SetActive(!IsBlank(text));
    return t;
}

} // namespace

NativeDialogView* NativeDialogView::Create(Scene& scene, std::uint64_t dialogId, const DialogInfo& info,
                                           int sortOrder) {
    ui::Canvas* canvas = ui::UiFactory::CreateCanvas(scene, "NativeDialog", sortOrder);
    SceneObject* root = canvas->gameObject();
    scene.MarkPersistent(root);
    auto* view = root->AddComponent<NativeDialogView>();
    view->dialogId = dialogId;
    view->_scaler = root->GetComponent<ui::CanvasScaler>();

    // The backdrop is a raycast target over the whole screen: touches never reach
    // anything beneath an open dialog.
    ui::UiFactory::CreateBackdrop(root, "Backdrop", BACKDROP);

    ui::Image* box = ui::UiFactory::CreateImage(root, "Box", {BOX_WIDTH, 400}, BOX, Shape::roundedBox);
    box->cornerRadius = 36;
    view->_box = box->gameObject()->GetComponent<ui::RectTransform>();

    view->_title = AddText(box->gameObject(), "Title", info.title, TITLE_FONT, true, TITLE);
    view->_message = AddText(box->gameObject(), "Message", info.message, MESSAGE_FONT, false, MESSAGE);

    for (size_t i = 0; i < info.buttons.size(); ++i) {
        const std::string& label = info.buttons[i];
        const bool primary = static_cast<int>(i) == info.primary;
        ui::Button* b = ui::UiFactory::CreateButton(
            box->gameObject(), NativeDialogsStandIn::BUTTON_PREFIX + label, {100, BUTTON_HEIGHT},
            primary ? ACCENT : SECONDARY, label, BUTTON_FONT);
        b->GetComponent<ui::Image>()->cornerRadius = 28;
        if (Transform* labelTransform = b->gameObject()->transform.Find("Label")) {
            SceneObject* labelObject = labelTransform->gameObject();
            labelObject->GetComponent<ui::RectTransform>()->sizeDelta = {-40, -20};
            auto* text = labelObject->GetComponent<ui::Text>();
            text->color = primary ? Color::White() : ACCENT;
            text->minFontSize = 16;
        }
        view->_buttons.emplace_back(b);
    }
    view->Layout();
    return view;
}

void NativeDialogView::Layout() {
    auto* scaler = _scaler.Get();
    auto* box = _box.Get();
    if (!scaler || !box) return;
    int w = Screen::width(), h = Screen::height();
    _laidOutWidth = w;
    _laidOutHeight = h;

    // Follow the width on screens narrower than 9:16 and the height on wider ones, so
    // the canvas is never smaller than the reference in either direction.
    Vector2 ref = scaler->referenceResolution;
    scaler->matchWidthOrHeight = static_cast<float>(w) * ref.y > static_cast<float>(h) * ref.x ? 1.0f : 0.0f;
    float scale = scaler->CurrentScale();
    float canvasHeight = static_cast<float>(h) / scale;

    const float inner = BOX_WIDTH - 2 * PADDING;
    ui::Text* title = _title.Get();
    ui::Text* message = _message.Get();
    float titleHeight = title ? WrappedHeight(title->text, TITLE_FONT, true, inner, scale) : 0;
    titleHeight = std::min(titleHeight, TITLE_FONT * 1.2f * MAX_TITLE_LINES);
    float messageHeight = message ? WrappedHeight(message->text, MESSAGE_FONT, false, inner, scale) : 0;

    int n = static_cast<int>(_buttons.size());
    bool row = n <= BUTTONS_IN_A_ROW;
    float buttonsHeight = n == 0 ? 0 : row ? BUTTON_HEIGHT : n * BUTTON_HEIGHT + (n - 1) * BUTTON_GAP;

    float texts = titleHeight + (titleHeight > 0 && messageHeight > 0 ? SECTION_GAP : 0) + messageHeight;
    float total = PADDING + texts + (texts > 0 && n > 0 ? BUTTONS_GAP : 0) + buttonsHeight + PADDING;
    // A message too long for the screen gets the room there is; its font shrinks to fit.
    float overflow = total - (canvasHeight - 2 * SCREEN_MARGIN);
    if (overflow > 0 && messageHeight > 0) {
        float cut = std::min(overflow, std::max(0.0f, messageHeight - MIN_MESSAGE_HEIGHT));
        messageHeight -= cut;
        total -= cut;
    }

    box->anchorMin = box->anchorMax = {0.5f, 0.5f};
    box->pivot = {0.5f, 0.5f};
    box->anchoredPosition = {};
    box->sizeDelta = {BOX_WIDTH, total};

    float y = PADDING;
    if (title && titleHeight > 0) {
        PlaceFromTop(title->gameObject()->GetComponent<ui::RectTransform>(), y, {inner, titleHeight});
        y += titleHeight + (messageHeight > 0 ? SECTION_GAP : 0);
    }
    if (message && messageHeight > 0) {
        PlaceFromTop(message->gameObject()->GetComponent<ui::RectTransform>(), y, {inner, messageHeight});
        y += messageHeight;
    }
    if (texts > 0 && n > 0) y += BUTTONS_GAP;
    float width = row && n > 0 ? (inner - (n - 1) * BUTTON_GAP) / static_cast<float>(n) : inner;
    for (int i = 0; i < n; ++i) {
        ui::Button* b = _buttons[i].Get();
        if (!b) continue;
        auto* rt = b->GetComponent<ui::RectTransform>();
        PlaceFromTop(rt, row ? y : y + i * (BUTTON_HEIGHT + BUTTON_GAP), {width, BUTTON_HEIGHT});
        if (row) rt->anchoredPosition.x = -inner * 0.5f + width * 0.5f + i * (width + BUTTON_GAP);
    }
}

void NativeDialogView::OnFrame() {
    if (dialogs && Input::GetKeyDown(Key::escape)) dialogs->OnBackKey(dialogId);
}

void NativeDialogView::OnLateFrame() {
    if (Screen::width() != _laidOutWidth || Screen::height() != _laidOutHeight) Layout();
}

} // namespace engine::sdk
