#pragma once
// Input state sampled once per frame (frame phase 1). The SDL backend or the
// automation script feeds raw events; game code reads the sampled state.
// Pointer positions are screen pixels with the origin at the top left.
#include "engine/Math.h"

#include <vector>

namespace engine {

// The keys the game reads: the device's back key (Escape), Space and P (pause).
enum class Key { escape, space, p };
inline constexpr int KEY_COUNT = 3;

struct InputEvent {
    enum class Type { pointerDown, pointerMove, pointerUp, keyDown, keyUp } type;
    Vector2 position{};
    Key key = Key::escape;
};

class Input {
  public:
    // Primary pointer (mouse button 1 or the first touch).
    static bool GetPointerHeld() { return _held; }
    static bool GetPointerDown() { return _down; }
    static bool GetPointerUp() { return _up; }
    static Vector2 pointerPosition() { return _position; }
    static bool GetKey(Key k) { return _keys[Index(k)]; }
    static bool GetKeyDown(Key k) { return _keysDown[Index(k)]; }
    // Released this frame.
    static bool GetKeyUp(Key k) { return _keysUp[Index(k)]; }
    static bool multiTouchEnabled() { return _multiTouch; }
    static void SetMultiTouchEnabled(bool on) { _multiTouch = on; }

    // Backend side: queue a raw event for the next sample. Main thread only.
    static void Push(const InputEvent& e) { _queue.push_back(e); }
    // Frame phase 1: applies the queued events. A press and release queued for the
    // same frame are both seen (down and up this frame), held ends up false.
    static void Sample();
    static void Reset();

  private:
    static int Index(Key k) { return static_cast<int>(k); }
    static inline bool _held = false, _down = false, _up = false, _multiTouch = true;
    static inline Vector2 _position{};
    static inline bool _keys[KEY_COUNT] = {};
    static inline bool _keysDown[KEY_COUNT] = {};
    static inline bool _keysUp[KEY_COUNT] = {};
    static inline std::vector<InputEvent> _queue;
};

} // namespace engine
