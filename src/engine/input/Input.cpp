/*
 * Folds the queued raw events, in order, into held state and one-frame edges. Edges are cleared at
 * the start of each Sample, so they last until the next one.
 */
#include "engine/input/Input.h"

namespace engine {

void Input::Sample() {
    _down = _up = false;
    for (bool& k : _keysDown)
        k = false;
    for (bool& k : _keysUp)
        k = false;
    for (const auto& e : _queue) {
        switch (e.type) {
        case InputEvent::Type::pointerDown:
            _position = e.position;
            // A repeated press while held makes no new edge; keys follow the same rule.
            if (!_held) _down = true;
            _held = true;
            break;
        case InputEvent::Type::pointerMove:
            _position = e.position;
            break;
        case InputEvent::Type::pointerUp:
            _position = e.position;
            if (_held) _up = true;
            _held = false;
            break;
        case InputEvent::Type::keyDown:
            if (!_keys[Index(e.key)]) _keysDown[Index(e.key)] = true;
            _keys[Index(e.key)] = true;
            break;
        case InputEvent::Type::keyUp:
            if (_keys[Index(e.key)]) _keysUp[Index(e.key)] = true;
            _keys[Index(e.key)] = false;
            break;
        }
    }
    _queue.clear();
}

// Also drops events still queued, so nothing from before the reset reaches the next Sample.
void Input::Reset() {
    _held = _down = _up = false;
    _multiTouch = true;
    _position = {};
    for (int i = 0; i < KEY_COUNT; ++i)
        _keys[i] = _keysDown[i] = _keysUp[i] = false;
    _queue.clear();
}

} // namespace engine
