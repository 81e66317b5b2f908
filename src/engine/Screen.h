#pragma once
// Facts about the screen the game is drawn on, in pixels. Set by the engine from the
// window (or the headless configuration); read by the camera, the UI and layouts.
// A game may keep a shape (SetMaxAspect; Zentrix is portrait, 9:16): on a wider display
// (a landscape window, a desktop in full screen) its screen is a column of that shape in
// the middle of the display, and only the presenters and the pointer's way in deal with
// the display around it.
#include "engine/Math.h"

#include <algorithm>

namespace engine {

// How the device is held. `landscape` is the same as `landscapeLeft` (the way a
// landscape window is taken to be held).
enum class ScreenOrientation {
    portrait,
    portraitUpsideDown,
    landscapeLeft,
    landscapeRight,
    landscape = landscapeLeft
};

class Screen {
  public:
    // Width over height of a portrait phone screen.
    static constexpr float PORTRAIT_ASPECT = 9.0f / 16.0f;
    // The widest shape (width / height) the screen may have on the displays set from
    // now on; 0 (the default): the screen is the whole display.
    static void SetMaxAspect(float aspect) { _maxAspect = aspect > 0 ? aspect : 0; }
    static float maxAspect() { return _maxAspect; }

    static int width() { return _width; }
    static int height() { return _height; }
    static float dpi() { return _dpi; }
    // Screen pixels per density-independent pixel: dpi / 160, but never so many that
    // the screen is narrower than 360 dp (a desktop window shows a phone scaled down,
    // not a phone that narrow).
    static float pixelsPerDp() {
        const float byDpi = _dpi / 160.0f;
        const float byWidth = static_cast<float>(_width) / 360.0f;
        return byDpi < byWidth ? byDpi : byWidth;
    }
    // Safe area in pixels, origin at the bottom left (as phones report it).
    static Rect safeArea() { return _safeArea; }
    // The orientation named by SetOrientation, else portrait or landscape by the shape.
    static ScreenOrientation orientation() {
        if (_orientationSet) return _orientation;
        return _width > _height ? ScreenOrientation::landscape : ScreenOrientation::portrait;
    }
    static bool isLandscape() {
        auto o = orientation();
        return o == ScreenOrientation::landscapeLeft || o == ScreenOrientation::landscapeRight;
    }
    // Names how the device is held (a desktop window cannot tell upside down from
    // upright); the next Set goes back to following the shape.
    static void SetOrientation(ScreenOrientation o) {
        _orientation = o;
        _orientationSet = true;
    }
    // Counts the changes of size, density or safe area: layouts that follow the screen
    // re-fit when it differs from the value they last fitted to.
    static unsigned long long version() { return _version; }
    // The display the screen sits on, in pixels, and the screen's place on it (origin
    // top left, y down): the whole display, or the portrait column in its middle.
    static int displayWidth() { return _displayWidth; }
    static int displayHeight() { return _displayHeight; }
    static Rect column() { return _column; }
    // The display's safe area (pixels from its bottom left).
    static Rect displaySafeArea() { return _displaySafeArea; }
    // Display pixels (origin top left) to screen pixels, and back.
    static Vector2 DisplayToScreen(Vector2 p) { return {p.x - _column.x, p.y - _column.y}; }
    static Vector2 ScreenToDisplay(Vector2 p) { return {p.x + _column.x, p.y + _column.y}; }

    // The column a display of this size gives the game: the display itself up to
    // maxAspect(), else maxAspect() × height wide (rounded), centred (origin top left,
    // y down).
    static Rect ColumnOf(int displayWidth, int displayHeight) {
        const float w = static_cast<float>(displayWidth > 0 ? displayWidth : 1);
        const float h = static_cast<float>(displayHeight > 0 ? displayHeight : 1);
        if (!(_maxAspect > 0) || w <= h * _maxAspect) return {0, 0, w, h};
        const float cw = std::max(1.0f, static_cast<float>(static_cast<int>(h * _maxAspect + 0.5f)));
        return {static_cast<float>(static_cast<int>((w - cw) * 0.5f)), 0, cw, h};
    }
    // Sets the display (size, dpi, safe area from its bottom left; zero size: all of
    // it): the screen becomes its column, with the part of the safe area inside it.
    static void SetDisplay(int width, int height, float dpi, Rect safeArea = {}) {
        width = width > 0 ? width : 1;
        height = height > 0 ? height : 1;
        const Rect col = ColumnOf(width, height);
        Rect safe{0, 0, static_cast<float>(width), static_cast<float>(height)};
        if (safeArea.width > 0 && safeArea.height > 0) safe = safeArea;
        const float x0 = std::max(safe.x, col.x) - col.x;
        const float x1 = std::min(safe.x + safe.width, col.x + col.width) - col.x;
        Rect inColumn{x0, safe.y, x1 - x0, safe.height};
        if (!(inColumn.width > 0)) inColumn = {};
        Apply(static_cast<int>(col.width), static_cast<int>(col.height), dpi, inColumn);
        if (_displayWidth != width || _displayHeight != height || !(_column == col)) ++_version;
        _displayWidth = width;
        _displayHeight = height;
        _column = col;
        _displaySafeArea = safe;
    }
    // Sets the screen itself (size and dpi; a safe area with zero size means the whole
    // screen), on a display of the same size.
    static void Set(int width, int height, float dpi, Rect safeArea = {}) {
        Apply(width, height, dpi, safeArea);
        if (_displayWidth != _width || _displayHeight != _height || _column.x != 0) ++_version;
        _displayWidth = _width;
        _displayHeight = _height;
        _column = {0, 0, static_cast<float>(_width), static_cast<float>(_height)};
        _displaySafeArea = _safeArea;
    }

  private:
    static void Apply(int width, int height, float dpi, Rect safeArea) {
        const int oldWidth = _width, oldHeight = _height;
        const float oldDpi = _dpi;
        const Rect oldSafe = _safeArea;
        _orientationSet = false;
        _width = width > 0 ? width : 1;
        _height = height > 0 ? height : 1;
        _dpi = dpi > 0 ? dpi : 160;
        _safeArea = (safeArea.width > 0 && safeArea.height > 0)
                        ? safeArea
                        : Rect{0, 0, static_cast<float>(_width), static_cast<float>(_height)};
        if (oldWidth != _width || oldHeight != _height || oldDpi != _dpi || !(oldSafe == _safeArea))
            ++_version;
    }

    static inline int _width = 1080;
    static inline int _height = 1920;
    static inline float _dpi = 420;
    static inline Rect _safeArea{0, 0, 1080, 1920};
    static inline ScreenOrientation _orientation = ScreenOrientation::portrait;
    static inline bool _orientationSet = false;
    static inline unsigned long long _version = 0;
    static inline int _displayWidth = 1080;
    static inline int _displayHeight = 1920;
    static inline Rect _column{0, 0, 1080, 1920};
    static inline Rect _displaySafeArea{0, 0, 1080, 1920};
    static inline float _maxAspect = 0;
};

} // namespace engine
