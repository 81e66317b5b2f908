#pragma once
// Facts about the screen the game is drawn on, in pixels. Set by the engine from the
// window (or the headless configuration); read by the camera, the UI and layouts.
#include "engine/Math.h"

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
    // Sets size and dpi; a safe area with zero size means the whole screen.
    static void Set(int width, int height, float dpi, Rect safeArea = {}) {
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

  private:
    static inline int _width = 1080;
    static inline int _height = 1920;
    static inline float _dpi = 420;
    static inline Rect _safeArea{0, 0, 1080, 1920};
    static inline ScreenOrientation _orientation = ScreenOrientation::portrait;
    static inline bool _orientationSet = false;
    static inline unsigned long long _version = 0;
};

} // namespace engine
