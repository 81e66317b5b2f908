/*
 * Breaks texts into lines, measures them and renders them, with each step taking its font from
 * Font(), which opens a size and weight on first request. Measure() and RenderLines() build on the
 * same line list, so a measured box fits the drawn text when both get the same size, weight and
 * wrap width. Without a font the measuring methods estimate and RenderLines() gives nothing.
 * Shutdown() closes the fonts, so pointers handed out earlier must not be used after it.
 */
#include "engine/render/FontCache.h"

#include "engine/Log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float ESTIMATED_ADVANCE = 0.55f; // em widths per character without a font
constexpr float ESTIMATED_LINE = 1.17f;    // em heights per line without a font

// Counts the bytes that do not have the UTF-8 continuation form 10xxxxxx, so a two-byte "é" counts
// once.
int CodepointCount(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
} // namespace

FontCache& FontCache::Instance() {
    static FontCache cache;
    return cache;
}

int FontCache::PixelSize(float fontPx) {
    // The negated test also catches NaN, which lround could not turn into a meaningful size.
    if (!(fontPx > 0)) return 1;
    return std::clamp(static_cast<int>(std::lround(fontPx)), 1, 512);
}

bool FontCache::EnsureInit() {
    if (_ttfInit) return true;
    // A failed start is remembered, so it is tried and logged once until Shutdown() clears the
    // flag.
    if (_initFailed) return false;
    if (TTF_Init() != 0) {
        _initFailed = true;
        LogError(std::string("Text: the font library could not start: ") + TTF_GetError());
        return false;
    }
    _ttfInit = true;
    return true;
}

TTF_Font* FontCache::Font(int pixelSize, bool bold) {
    auto key = std::make_pair(pixelSize, bold);
    if (auto it = _fonts.find(key); it != _fonts.end()) return it->second;
    // Returns before the map is written: a library that did not start leaves no entry for this
    // size.
    if (!EnsureInit()) return nullptr;
    TTF_Font* font = TTF_OpenFont(bold ? BOLD_PATH : REGULAR_PATH, pixelSize);
    if (!font) {
        // One flag serves both weights and every size, so only the first failure is logged.
        if (!_missingLogged) {
            _missingLogged = true;
            LogError(std::string("Text: font file could not be opened (") +
                     (bold ? BOLD_PATH : REGULAR_PATH) + "): " + TTF_GetError() + "; text will not be drawn");
        }
    }
    if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    _fonts[key] = font; // a missing font is remembered too, so it is not reopened every frame
    return font;
}

float FontCache::LineHeight(int pixelSize, bool bold) {
    if (TTF_Font* f = Font(pixelSize, bold)) return static_cast<float>(TTF_FontLineSkip(f));
    return std::ceil(pixelSize * ESTIMATED_LINE);
}

float FontCache::LineWidth(const std::string& line, int pixelSize, bool bold) {
    if (line.empty()) return 0;
    if (TTF_Font* f = Font(pixelSize, bold)) {
        int w = 0, h = 0;
        if (TTF_SizeUTF8(f, line.c_str(), &w, &h) == 0) return static_cast<float>(w);
    }
    // Also reached when SDL_ttf cannot measure the line. Three characters at 16 px give 3 * 16 *
    // 0.55 = 26.4, rounded up to 27.
    return std::ceil(CodepointCount(line) * pixelSize * ESTIMATED_ADVANCE);
}

std::vector<std::string> FontCache::Lines(const std::string& text, int pixelSize, bool bold,
                                          float wrapWidth) {
    std::vector<std::string> out;
    size_t start = 0;
    // One paragraph per pass. An empty text still yields one empty line, and "a\n" yields "a" and
    // an empty line.
    while (true) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (wrapWidth <= 0 || LineWidth(para, pixelSize, bold) <= wrapWidth) {
            out.push_back(para);
        } else {
            std::string line;
            size_t p = 0;
            while (p <= para.size()) {
                size_t sp = para.find(' ', p);
                std::string word = para.substr(p, sp == std::string::npos ? std::string::npos : sp - p);
                // Runs of spaces produce empty words, which are dropped: a wrapped paragraph loses
                // repeated spaces, while one that fits keeps them.
                if (!word.empty()) {
                    std::string candidate = line.empty() ? word : line + " " + word;
                    if (!line.empty() && LineWidth(candidate, pixelSize, bold) > wrapWidth) {
                        out.push_back(line);
                        line = word;
                    } else {
                        line = std::move(candidate);
                    }
                }
                if (sp == std::string::npos) break;
                p = sp + 1;
            }
            out.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

Vector2 FontCache::Measure(const std::string& text, int pixelSize, bool bold, float wrapWidth) {
    // Lines() would return one empty line here, which would give an empty text the height of a
    // line.
    if (text.empty()) return {0, 0};
    auto lines = Lines(text, pixelSize, bold, wrapWidth);
    float w = 0;
    for (auto& l : lines)
        w = std::max(w, LineWidth(l, pixelSize, bold));
    return {w, LineHeight(pixelSize, bold) * static_cast<float>(lines.size())};
}

SDL_Surface* FontCache::RenderLines(const std::vector<std::string>& lines, int pixelSize, bool bold,
                                    int align) {
    TTF_Font* font = Font(pixelSize, bold);
    if (!font || lines.empty()) return nullptr;
    const int skip = TTF_FontLineSkip(font);
    std::vector<SDL_Surface*> parts;
    int width = 0;
    for (auto& l : lines) {
        // An empty line keeps a null entry, so an index in parts still equals the row number.
        SDL_Surface* s =
            l.empty() ? nullptr : TTF_RenderUTF8_Blended(font, l.c_str(), SDL_Color{255, 255, 255, 255});
        if (s) width = std::max(width, s->w);
        parts.push_back(s);
    }
    SDL_Surface* out = nullptr;
    if (width > 0) {
        int height = skip * static_cast<int>(lines.size());
        // The last line's image can be taller than the line skip. With a skip of 20, three lines
        // and a last image of 24, the height is max(60, 40 + 24) = 64.
        if (parts.back())
            height = std::max(height, skip * static_cast<int>(lines.size() - 1) + parts.back()->h);
        out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (out) {
            SDL_FillRect(out, nullptr, 0);
            for (size_t i = 0; i < parts.size(); ++i) {
                if (!parts[i]) continue;
                int x = align < 0 ? 0 : align > 0 ? width - parts[i]->w : (width - parts[i]->w) / 2;
                SDL_Rect dst{x, static_cast<int>(i) * skip, parts[i]->w, parts[i]->h};
                // Copies colour and alpha unchanged; blending onto the transparent surface would
                // darken the white at soft edges.
                SDL_SetSurfaceBlendMode(parts[i], SDL_BLENDMODE_NONE);
                SDL_BlitSurface(parts[i], nullptr, out, &dst);
            }
        }
    }
    for (auto* s : parts)
        if (s) SDL_FreeSurface(s);
    return out;
}

void FontCache::Shutdown() {
    // Fonts are closed before TTF_Quit, while the library they belong to is still running.
    for (auto& [key, font] : _fonts)
        if (font) TTF_CloseFont(font);
    _fonts.clear();
    if (_ttfInit) TTF_Quit();
    _ttfInit = false;
    _initFailed = false;
}

} // namespace engine
