#include "engine/sdl/WindowPlacement.h"

namespace engine {

void WindowPlacement::MoveTo(WindowMover& window, int x, int y) {
    _targetX = _requestX = x;
    _targetY = _requestY = y;
    _framesLeft = WATCH_FRAMES;
    _corrections = 0;
    _framesAtRequest = 0;
    window.RequestPosition(x, y);
}

bool WindowPlacement::Check(WindowMover& window) {
    if (_framesLeft <= 0) return false;
    --_framesLeft;
    int x = 0, y = 0;
    window.Position(x, y);
    if (x == _targetX && y == _targetY) return _framesLeft > 0;
    // Still where the correction asked (as SDL reports a request at once): the manager
    // has not acted yet, or it takes requests as they are now (it added its frame on
    // the first placement only); then the target itself is asked for.
    if (x == _requestX && y == _requestY) {
        if (++_framesAtRequest < HONOURED_FRAMES || _corrections >= MAX_CORRECTIONS) return _framesLeft > 0;
        ++_corrections;
        _framesAtRequest = 0;
        _requestX = _targetX;
        _requestY = _targetY;
        window.RequestPosition(_requestX, _requestY);
        _framesLeft = WATCH_FRAMES;
        return true;
    }
    _framesAtRequest = 0;
    // Where the window is, against where it was asked to go, is what the manager adds;
    // a larger move is the player's own (dragging the window), which stays.
    const bool frameLike = x - _targetX <= MAX_FRAME && _targetX - x <= MAX_FRAME &&
                           y - _targetY <= MAX_FRAME && _targetY - y <= MAX_FRAME;
    if (_corrections >= MAX_CORRECTIONS || !frameLike) {
        _framesLeft = 0;
        return false;
    }
    ++_corrections;
    _requestX -= x - _targetX;
    _requestY -= y - _targetY;
    window.RequestPosition(_requestX, _requestY);
    _framesLeft = WATCH_FRAMES;
    return true;
}

} // namespace engine
