#pragma once
// Bringing a window to a place on the desktop under a window manager that may move it:
// many managers put the frame (title bar, borders) where the client area was asked to
// go, so the client area lands a frame's width lower and further right than asked.
// `WindowPlacement` asks for the place, watches where the client area really went for
// a few frames and asks again with the offset it saw taken off, so the client area ends
// exactly at the target (a window reopened at its stored place does not creep).
// No SDL here: the window is reached through `WindowMover`. Main thread only.
namespace engine {

// The window as the placement sees it: where its client area is, and a request to move.
class WindowMover {
  public:
    virtual ~WindowMover() = default;
    // The client area's top-left corner, in desktop coordinates.
    virtual void Position(int& x, int& y) const = 0;
    virtual void RequestPosition(int x, int y) = 0;
};

class WindowPlacement {
  public:
    // Frames the placement keeps watching after a request for the manager to act.
    static constexpr int WATCH_FRAMES = 90;
    // Corrections at most, for one target (a manager that keeps moving the window is
    // left alone after that).
    static constexpr int MAX_CORRECTIONS = 3;
    // The largest offset taken for a frame's (pixels each way).
    static constexpr int MAX_FRAME = 128;
    // Frames a corrected request may read back unchanged before it counts as taken as
    // it was (a manager that adds its frame only when it first places a window).
    static constexpr int HONOURED_FRAMES = 30;

    // Requests the client area at (x, y) and starts watching.
    void MoveTo(WindowMover& window, int x, int y);
    // Once a frame: when the client area is off the target, asks again with the offset
    // taken off. True while it still watches.
    bool Check(WindowMover& window);
    bool watching() const { return _framesLeft > 0; }

  private:
    int _targetX = 0, _targetY = 0;
    int _requestX = 0, _requestY = 0;
    int _framesLeft = 0;
    int _corrections = 0;
    int _framesAtRequest = 0;
};

} // namespace engine
