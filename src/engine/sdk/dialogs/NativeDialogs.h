#pragma once
// The native dialog package as the game sees it: message dialogs with any number of
// buttons and a rate-the-app dialog, each with a dismissal callback (the back key).
// NativeDialogs() is the package in use (our stand-in, NativeDialogsStandIn).
// Main thread only; callbacks run on the main thread.
#include <functional>
#include <string>
#include <vector>

namespace engine::sdk {

struct DialogButton {
    std::string label;
    std::function<void()> onClick; // may be empty
};

// A dialog with a title, a message and buttons in order. Exactly one of the callbacks
// runs, once: the pressed button's, or onDismiss when the dialog is closed without one.
struct DialogRequest {
    std::string title;
    std::string message;
    std::vector<DialogButton> buttons;
    std::function<void()> onDismiss;
    // The button drawn as the main one (-1: none).
    int primary = 0;
};

// The rate dialog: the rate button opens `storeUrl` itself, then runs onRate.
struct RateDialogRequest {
    std::string title;
    std::string message;
    std::string rateLabel;
    std::string cancelLabel;
    std::string laterLabel;
    std::string storeUrl;
    std::function<void()> onRate;
    std::function<void()> onCancel;
    std::function<void()> onLater;
    std::function<void()> onDismiss;
};

class INativeDialogs {
  public:
    virtual ~INativeDialogs() = default;
    // Opens the dialog over everything else; false (logged) when it cannot be shown,
    // and then none of its callbacks ever runs. May be called from a dialog callback.
    virtual bool Show(DialogRequest request) = 0;
    virtual bool ShowRate(RateDialogRequest request) = 0;
};

// The package in use.
INativeDialogs& NativeDialogs();

} // namespace engine::sdk
