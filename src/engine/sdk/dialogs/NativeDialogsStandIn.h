#pragma once
// Our native dialog package. Each dialog is drawn in the window as a modal box on a
// canvas of its own (sort order SORT_ORDER and up, over every game canvas): a dimmed
// backdrop that takes every touch beneath it, the title, the message and one button
// per label on an object named "Dialog/<label>", so that scripts can `click` it. The
// back key (escape) dismisses the topmost dialog. The canvases are kept across scene
// loads. The `state` line carries "dialog": null, or the topmost dialog's title,
// message and button labels. Main thread only.
#include "engine/scene/Ref.h"
#include "engine/sdk/dialogs/NativeDialogs.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace engine::sdk {

// What a dialog shows.
struct DialogInfo {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    int primary = 0; // the button drawn as the main one (-1: none)
    bool operator==(const DialogInfo&) const = default;
};

class NativeDialogsStandIn : public INativeDialogs {
  public:
    static constexpr int SORT_ORDER = 40000;
    static constexpr const char* BUTTON_PREFIX = "Dialog/";

    // The one stand-in; the first call registers the "dialog" state key.
    static NativeDialogsStandIn& Instance();

    // False (logged) without a running scene.
    bool Show(DialogRequest request) override;
    bool ShowRate(RateDialogRequest request) override;

    // Control interface (tests, tools). Dialogs whose objects went away (the engine
    // ended) no longer count and their callbacks never run.
    bool IsShowing();
    int openCount();
    // The topmost dialog, or nullopt.
    std::optional<DialogInfo> Topmost();
    // Presses the topmost dialog's first button with this label, as a tap on it
    // would; false when no such button shows.
    bool Press(const std::string& label);
    // The back action on the topmost dialog; false when none shows.
    bool Dismiss();
    // Closes every dialog without running any callback (test support).
    void Reset();

    // Called by a dialog's view when the back key went down this frame.
    void OnBackKey(std::uint64_t dialogId);

  private:
    struct Entry {
        std::uint64_t id = 0;
        DialogInfo info;
        std::vector<std::function<void()>> actions; // one per button
        std::function<void()> onDismiss;
        Ref<SceneObject> root;
        std::uint64_t generation = 0, shownFrame = 0;
    };

    NativeDialogsStandIn();
    bool Open(DialogInfo info, std::vector<std::function<void()>> actions, std::function<void()> onDismiss);
    // Takes the dialog off the screen, then runs the button's action (-1: dismissal).
    void Close(std::uint64_t dialogId, int button);
    void Prune();

    std::vector<std::shared_ptr<Entry>> _open; // bottom to top
    std::uint64_t _nextId = 1;
    std::uint64_t _backGeneration = 0, _backFrame = ~std::uint64_t{0};
};

} // namespace engine::sdk
