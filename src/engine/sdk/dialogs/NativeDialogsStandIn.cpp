/*
 * Turns both kinds of dialog request into one form, a DialogInfo plus actions matched to its
 * buttons by index, and keeps the open dialogs in _open, whose last entry is the topmost. Show and
 * ShowRate lead to Open, which draws the dialog; a tap, Press, Dismiss or the back key leads to
 * Close, which removes the entry and then runs its callback. Dialogs are addressed by id, so a
 * late event for a closed one finds nothing.
 */
#include "engine/sdk/dialogs/NativeDialogsStandIn.h"

#include "engine/Log.h"
#include "engine/platform/Platform.h"
#include "engine/runtime/StateReport.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/sdk/dialogs/NativeDialogView.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"

#include <algorithm>

namespace engine::sdk {

NativeDialogsStandIn& NativeDialogsStandIn::Instance() {
    static NativeDialogsStandIn standIn;
    return standIn;
}

NativeDialogsStandIn::NativeDialogsStandIn() {
    StateReport::Add("dialogs", [this](nlohmann::ordered_json& state) {
        auto top = Topmost();
        if (!top) {
            state["dialog"] = nullptr;
            return;
        }
        state["dialog"] = {{"title", top->title}, {"message", top->message}, {"buttons", top->buttons}};
    });
}

bool NativeDialogsStandIn::Show(DialogRequest request) {
    DialogInfo info{std::move(request.title), std::move(request.message), {}, request.primary};
    std::vector<std::function<void()>> actions;
    // Both lists grow in the same pass, so label and action share an index; an empty onClick still
    // takes its slot and keeps the later ones aligned.
    for (auto& b : request.buttons) {
        info.buttons.push_back(std::move(b.label));
        actions.push_back(std::move(b.onClick));
    }
    return Open(std::move(info), std::move(actions), std::move(request.onDismiss));
}

bool NativeDialogsStandIn::ShowRate(RateDialogRequest request) {
    // The labels go in as rate 0, cancel 1, later 2, and the actions passed to Open must keep that
    // order. primary stays at its default 0, which makes the rate button the main one.
    DialogInfo info{
        std::move(request.title),
        std::move(request.message),
        {std::move(request.rateLabel), std::move(request.cancelLabel), std::move(request.laterLabel)}};
    auto rate = [url = std::move(request.storeUrl), onRate = std::move(request.onRate)] {
        if (!url.empty()) Platform::OpenURL(url);
        if (onRate) onRate();
    };
    return Open(std::move(info), {rate, std::move(request.onCancel), std::move(request.onLater)},
                std::move(request.onDismiss));
}

bool NativeDialogsStandIn::Open(DialogInfo info, std::vector<std::function<void()>> actions,
                                std::function<void()> onDismiss) {
    Scene* scene = Scene::Current();
    if (!scene) {
        LogError("NativeDialogs: no scene to show the dialog '" + info.title + "' in");
        return false;
    }
    Prune();
    auto entry = std::make_shared<Entry>();
    entry->id = _nextId++;
    entry->actions = std::move(actions);
    entry->onDismiss = std::move(onDismiss);
    entry->generation = Time::generation();
    entry->shownFrame = Time::frameCount();
    int sortOrder = SORT_ORDER + static_cast<int>(_open.size());
    NativeDialogView* view = NativeDialogView::Create(*scene, entry->id, info, sortOrder);
    view->dialogs = this;
    entry->root = view->gameObject();
    // The listeners hold the dialog's id and not its entry, so they do not keep a closed dialog's
    // callbacks alive.
    for (size_t i = 0; i < view->buttons().size(); ++i)
        if (ui::Button* b = view->buttons()[i].Get())
            b->onClick.AddListener([this, id = entry->id, i] { Close(id, static_cast<int>(i)); });
    // Moved only now, because the view above is built from it.
    entry->info = std::move(info);
    _open.push_back(std::move(entry));
    return true;
}

void NativeDialogsStandIn::Close(std::uint64_t dialogId, int button) {
    auto it = std::find_if(_open.begin(), _open.end(), [dialogId](auto& e) { return e->id == dialogId; });
    if (it == _open.end()) return; // already closed: its callbacks ran once
    // This pointer keeps the entry alive past the erase. The entry leaves _open before its
    // callback runs, so a callback that opens another dialog works on a list without this one, and
    // a second Close with the same id stops at the check above.
    std::shared_ptr<Entry> entry = *it;
    _open.erase(it);
    if (SceneObject* root = entry->root.Get()) {
        root->SetActive(false); // gone from hits and draws at once, freed at the frame's end
        if (Scene* scene = root->scene()) scene->Destroy(root);
    }
    // A negative button picks onDismiss. An index past the actions, or an empty callback, closes
    // the dialog with nothing run.
    std::function<void()> action = button < 0                                         ? entry->onDismiss
                                   : button < static_cast<int>(entry->actions.size()) ? entry->actions[button]
                                                                                      : nullptr;
    if (action) action();
}

void NativeDialogsStandIn::Prune() {
    std::erase_if(_open, [](const std::shared_ptr<Entry>& e) { return !e->root; });
}

bool NativeDialogsStandIn::IsShowing() {
    Prune();
    return !_open.empty();
}

int NativeDialogsStandIn::openCount() {
    Prune();
    return static_cast<int>(_open.size());
}

std::optional<DialogInfo> NativeDialogsStandIn::Topmost() {
    Prune();
    if (_open.empty()) return std::nullopt;
    return _open.back()->info;
}

bool NativeDialogsStandIn::Press(const std::string& label) {
    Prune();
    if (_open.empty()) return false;
    const Entry& top = *_open.back();
    auto it = std::find(top.info.buttons.begin(), top.info.buttons.end(), label);
    if (it == top.info.buttons.end()) return false;
    Close(top.id, static_cast<int>(it - top.info.buttons.begin()));
    return true;
}

bool NativeDialogsStandIn::Dismiss() {
    Prune();
    if (_open.empty()) return false;
    Close(_open.back()->id, -1);
    return true;
}

// With B open above A, B's view reports the key in frame 100 and B closes. If A's view reports the
// same key later in that frame, A is now the topmost, but the recorded frame 100 turns it away.
void NativeDialogsStandIn::OnBackKey(std::uint64_t dialogId) {
    Prune();
    if (_open.empty() || _open.back()->id != dialogId) return;
    // One back press closes one dialog, and not one that opened in this same frame.
    std::uint64_t generation = Time::generation(), frame = Time::frameCount();
    if (_backGeneration == generation && _backFrame == frame) return;
    if (_open.back()->generation == generation && _open.back()->shownFrame == frame) return;
    // Recorded before Close, because onDismiss runs inside it and must already find this frame's
    // press used up.
    _backGeneration = generation;
    _backFrame = frame;
    Close(dialogId, -1);
}

void NativeDialogsStandIn::Reset() {
    auto open = std::move(_open);
    _open.clear();
    for (auto& e : open)
        if (SceneObject* root = e->root.Get()) {
            root->SetActive(false);
            if (Scene* scene = root->scene()) scene->Destroy(root);
        }
    // The largest 64-bit value stands for no press taken yet, so the next back key is not mistaken
    // for a repeat.
    _backFrame = ~std::uint64_t{0};
}

} // namespace engine::sdk
