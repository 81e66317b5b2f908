#include "engine/os/FrameLoop.h"

#include <emscripten/emscripten.h>
#include <memory>
#include <utility>

// The browser's animation frames call the frames (about the screen's rate; a hidden
// page gets none, which pauses the game with it). The loop never returns to the
// caller: emscripten unwinds the stack and the module stays alive for the page.
namespace engine::os {
void RunFrameNow();
namespace {

FrameFunction& Current() {
    static FrameFunction frame;
    return frame;
}

void OnAnimationFrame() {
    auto& frame = Current();
    if (!frame || !frame()) {
        frame = nullptr;
        emscripten_cancel_main_loop();
    }
}

} // namespace

void RunFrameNow() {
    if (Current()) OnAnimationFrame();
}

void RunFrameLoop(FrameFunction frame) {
    Current() = std::move(frame);
    // 0 frames per second: on requestAnimationFrame. True: main does not go on.
    emscripten_set_main_loop(OnAnimationFrame, 0, true);
}

} // namespace engine::os

// The page is going away or hidden: the script runs one frame at once, since a hidden
// page gets no animation frames, so the game hears of it (and saves) now.
extern "C" EMSCRIPTEN_KEEPALIVE void zentrix_web_run_frame() {
    engine::os::RunFrameNow();
}
