#include "engine/platform/SystemUi.h"

#include <emscripten/emscripten.h>

// The browser is the system: addresses open in a new tab, error boxes are alert().
namespace engine::systemui {
namespace {

// clang-format off
EM_JS(int, zentrix_open_url, (const char* url), {
    var opened = window.open(UTF8ToString(url), "_blank", "noopener");
    // With "noopener" the result is null even when the tab opened; a popup blocker
    // throws or opens nothing, which the page cannot tell apart.
    return 1;
});

EM_JS(int, zentrix_alert, (const char* title, const char* text), {
    try { window.alert(UTF8ToString(title) + "\n\n" + UTF8ToString(text)); } catch (e) { return 0; }
    return 1;
});
// clang-format on

} // namespace

bool OpenInBrowser(const std::string& url, std::string& error) {
    if (zentrix_open_url(url.c_str())) return true;
    error = "the browser did not open a new tab";
    return false;
}

bool ShowErrorBox(const std::string& title, const std::string& text, std::string& error) {
    if (zentrix_alert(title.c_str(), text.c_str())) return true;
    error = "the page may not show dialogs";
    return false;
}

} // namespace engine::systemui
