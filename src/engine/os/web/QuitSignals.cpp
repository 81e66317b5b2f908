#include "engine/os/QuitSignals.h"

#include <atomic>
#include <emscripten/emscripten.h>

// The page's unload (pagehide: the tab closed, the page left) is the quit request.
// Progress is saved after every commit, so the request only lets the frame loop end
// cleanly when the browser gives it the chance.
namespace engine {
namespace {

std::atomic<bool> g_received{false};

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void zentrix_web_quit_requested() {
    g_received = true;
}

void InstallQuitSignals() {
    // clang-format off
    EM_ASM({
        if (typeof window === "undefined" || Module.zentrixQuitHooked) return;
        Module.zentrixQuitHooked = true;
        window.addEventListener("pagehide", function() { Module._zentrix_web_quit_requested(); });
    });
    // clang-format on
}

bool QuitSignalReceived() {
    return g_received.load();
}

void ResetQuitSignal() {
    g_received = false;
}

// No file-size limits apply to the page's files.
void IgnoreFileSizeSignal() {}

} // namespace engine
