#pragma once
// DejaVu fonts opened per (pixel size, weight), line breaking, and text rendered to
// white SDL surfaces that the renderer tints. Process-wide, main thread only; needs no
// video subsystem, so measuring and rendering work headless.
#include "engine/Math.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace engine {

class FontCache {
  public:
    static FontCache& Instance();

    // Regular and bold font files; missing files log once and text is then measured
    // by estimate and not drawn.
    static constexpr const char* REGULAR_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* BOLD_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    // Sizes are rounded to whole pixels and clamped to [1, 512].
    static int PixelSize(float fontPx);
    // The font for this size and weight (owned by the cache), or nullptr when unavailable.
    TTF_Font* Font(int pixelSize, bool bold);
    // Distance between the baselines of two lines.
    float LineHeight(int pixelSize, bool bold);
    // The lines the text is drawn as: split at '\n', and with wrapWidth > 0 at spaces
    // so that no line is wider than wrapWidth (a single longer word keeps its line).
    std::vector<std::string> Lines(const std::string& text, int pixelSize, bool bold, float wrapWidth);
    float LineWidth(const std::string& line, int pixelSize, bool bold);
    Vector2 Measure(const std::string& text, int pixelSize, bool bold, float wrapWidth);
    // White text with alpha on a new ARGB surface the caller frees; `align` places
    // shorter lines (-1 left, 0 centre, 1 right). nullptr for empty text or no font.
    SDL_Surface* RenderLines(const std::vector<std::string>& lines, int pixelSize, bool bold, int align);

    // Closes every font and releases SDL_ttf; the next use opens them again.
    void Shutdown();

  private:
    FontCache() = default;
    bool EnsureInit();

    bool _ttfInit = false;
    bool _initFailed = false;
    bool _missingLogged = false;
    std::map<std::pair<int, bool>, TTF_Font*> _fonts;
};

} // namespace engine
