#include "engine/platform/SystemUi.h"

#include "engine/runtime/MainThreadQueue.h"

#include <emscripten/emscripten.h>
#include <string>
#include <utility>
#include <vector>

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
// The frame covers the page's viewport (the game's canvas under it). A page of the
// game's own origin has its console read directly; a page of another origin can only
// post its lines (window.parent.postMessage(line, "*")), which are taken from that
// frame alone.
EM_JS(void, zentrix_frame_open, (const char* url, int maxLine), {
    var old = document.getElementById("zentrix-page-frame");
    if (old) old.parentNode.removeChild(old);
    var frame = document.createElement("iframe");
    frame.id = "zentrix-page-frame";
    frame.src = UTF8ToString(url);
    frame.setAttribute("sandbox", "allow-scripts allow-same-origin allow-forms allow-popups");
    frame.style.cssText = "position:fixed;left:0;top:0;width:100vw;height:100vh;border:0;z-index:10;background:#fff";
    var send = function(line) {
        if (typeof line !== "string") return;
        var bytes = new TextEncoder().encode(line.slice(0, maxLine));
        var at = Module["_zentrix_frame_console_buffer"](bytes.length + 1);
        if (!at) return;
        HEAPU8.set(bytes, at);
        HEAPU8[at + bytes.length] = 0;
        Module["_zentrix_frame_console"]();
    };
    frame.addEventListener("load", function() {
        try {
            var c = frame.contentWindow.console;
            ["log", "info", "warn"].forEach(function(name) {
                var original = c[name];
                c[name] = function() {
                    send(Array.prototype.map.call(arguments, String).join(" "));
                    return original.apply(c, arguments);
                };
            });
        } catch (e) { /* another origin: its posted lines only */ }
    });
    if (Module.zentrixFrameListener) window.removeEventListener("message", Module.zentrixFrameListener);
    Module.zentrixFrameListener = function(event) {
        if (event.source === frame.contentWindow) send(event.data);
    };
    window.addEventListener("message", Module.zentrixFrameListener);
    // A touch or click in the frame moves the focus into it, and the page's window
    // hears "blur", which SDL takes for the game losing its focus (and the game then
    // waits). The frame is the game's own view: the focus stays the game's. After
    // SDL's own handler, so the gained focus comes last.
    if (Module.zentrixFrameBlur) window.removeEventListener("blur", Module.zentrixFrameBlur);
    Module.zentrixFrameBlur = function() {
        setTimeout(function() {
            if (document.activeElement === frame && frame.isConnected && Module["_zentrix_web_focus_kept"])
                Module["_zentrix_web_focus_kept"]();
        }, 0);
    };
    window.addEventListener("blur", Module.zentrixFrameBlur);
    document.body.appendChild(frame);
});

EM_JS(void, zentrix_frame_close, (), {
    var frame = document.getElementById("zentrix-page-frame");
    if (frame) frame.parentNode.removeChild(frame);
    if (Module.zentrixFrameListener) window.removeEventListener("message", Module.zentrixFrameListener);
    Module.zentrixFrameListener = null;
    if (Module.zentrixFrameBlur) window.removeEventListener("blur", Module.zentrixFrameBlur);
    Module.zentrixFrameBlur = null;
});
// clang-format on

constexpr int MAX_CONSOLE_LINE = 4096;

struct FrameState {
    std::function<void(const std::string&)> onConsole;
    unsigned generation = 0;
    std::vector<char> line;
};
FrameState& Frame() {
    static FrameState s;
    return s;
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE char* zentrix_frame_console_buffer(int bytes) {
    if (bytes <= 0 || bytes > MAX_CONSOLE_LINE * 4 + 1) return nullptr;
    Frame().line.assign(static_cast<std::size_t>(bytes), '\0');
    return Frame().line.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE void zentrix_frame_console() {
    auto& s = Frame();
    if (!s.onConsole || s.line.empty()) return;
    PostToMainThread([line = std::string(s.line.data()), generation = s.generation] {
        auto& now = Frame();
        // A line of a frame since closed or replaced is dropped.
        if (now.generation == generation && now.onConsole) now.onConsole(line);
    });
}

bool HasDisplay() {
    return true;
}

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

bool ShowPageFrame(const std::string& url, std::function<void(const std::string&)> onConsole) {
    auto& s = Frame();
    ++s.generation;
    s.onConsole = std::move(onConsole);
    zentrix_frame_open(url.c_str(), MAX_CONSOLE_LINE);
    return true;
}

void ClosePageFrame() {
    auto& s = Frame();
    ++s.generation;
    s.onConsole = nullptr;
    zentrix_frame_close();
}

} // namespace engine::systemui
