// What the page's script (zentrix-web.js) calls in the module: the viewport's layout,
// the browser's Back, the page hidden and shown, and the automation script. The
// browser's input reaches the game as SDL events, as a window system's does: SDL's
// browser port turns the first finger of a touch into the pointer (it keeps one
// finger for the mouse, so a second finger is not seen) and a desktop browser's mouse
// into the mouse.
#include "engine/runtime/Engine.h"
#include "engine/runtime/PageScript.h"
#include "engine/runtime/ScriptRunner.h"
#include "engine/sdl/web/WebLayout.h"

#include <SDL.h>
#include <emscripten/emscripten.h>

#include <string>
#include <vector>

namespace {

void PushWindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
}

void PushKey(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    SDL_PushEvent(&e);
}

} // namespace

extern "C" {

// The viewport as the page measures it (CSS pixels, the pixel ratio, the safe-area
// insets). 0 while no engine runs yet (the page asks again on a later frame).
EMSCRIPTEN_KEEPALIVE int zentrix_web_layout(float cssWidth, float cssHeight, float pixelRatio, float top,
                                            float right, float bottom, float left) {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return 0;
    const auto display =
        engine::weblayout::Compute(cssWidth, cssHeight, pixelRatio, {top, right, bottom, left});
    engine->Resize(display.width, display.height, display.safeArea);
    return 1;
}

// The browser's Back (a history step): the back key, as Escape is.
EMSCRIPTEN_KEEPALIVE void zentrix_web_back() {
    PushKey(SDL_KEYDOWN, SDLK_AC_BACK);
    PushKey(SDL_KEYUP, SDLK_AC_BACK);
}

// The page hidden (another tab, the phone locked) pauses the game and takes its focus,
// as a minimised window does; shown again, both come back.
EMSCRIPTEN_KEEPALIVE void zentrix_web_visibility(int hidden) {
    if (hidden) {
        PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    } else {
        PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
        PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    }
}

// The focus moved into the game's own page frame (the consent page): the game keeps
// its focus, which the window's "blur" took from it.
EMSCRIPTEN_KEEPALIVE void zentrix_web_focus_kept() {
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
}

// Room for a script of `bytes` bytes (its end included), which the page writes there.
EMSCRIPTEN_KEEPALIVE char* zentrix_web_script_buffer(int bytes) {
    static std::vector<char> buffer;
    if (bytes <= 0 || static_cast<std::size_t>(bytes) > engine::ScriptRunner::MAX_SCRIPT_BYTES + 1)
        return nullptr;
    buffer.assign(static_cast<std::size_t>(bytes), '\0');
    return buffer.data();
}

// Runs the automation script `script` now; the text it wrote (state lines, and "error:
// ..." when it stopped on one) stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* zentrix_web_script(const char* script) {
    static std::string output;
    output = engine::PageScript::Run(script ? script : "");
    return output.c_str();
}

} // extern "C"
