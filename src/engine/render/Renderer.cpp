#include "engine/render/Renderer.h"

#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/physics/Physics.h"
#include "engine/render/FontCache.h"
#include "engine/scene/Scene.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

namespace engine {

namespace {
constexpr size_t TEXT_CACHE_SOFT_LIMIT = 256;  // above it, texts unused for a while go
constexpr size_t TEXT_CACHE_HARD_LIMIT = 1024; // above it, texts unused this frame go
// Two seconds at 60 frames a second.
constexpr uint64_t TEXT_IDLE_FRAMES = 120;

// Code point of glyph `index` of a set: ' ' .. '~', then U+00A0 .. U+00FF.
Uint32 GlyphCode(int index) {
    // Index 0 is the space, 94 is '~', 95 is U+00A0 and 190 is U+00FF; GlyphIndex is the inverse.
    return static_cast<Uint32>(index < 95 ? ' ' + index : 0xA0 + (index - 95));
}

// A vertex of an empty triangle far off the target (see Send).
constexpr SDL_Vertex APART{{-1e5f, -1e5f}, {0, 0, 0, 0}, {0, 0}};

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(math::Clamp01(v) * 255.0f));
}

using math::Rotate;

struct Pose {
    Vector3 position;
    float rotation;
};

// The object's pose to draw: its transform, or, under an interpolating body, the
// body's drawn pose carried over to the object.
Pose DrawPose(SceneObject* o, float alpha) {
    Pose pose{o->transform.position(), o->transform.rotation()};
    // Walks up from the object itself to the nearest body. That body decides alone, even when it
    // does not interpolate.
    for (SceneObject* a = o; a; a = a->parent()) {
        auto* rb = a->GetComponent<Rigidbody2D>();
        if (!rb) continue;
        if (rb->interpolate && rb->isActiveAndEnabled() && rb->body() &&
            rb->bodyType != BodyType::staticBody) {
            Vector3 bodyPos = a->transform.position();
            float delta = rb->drawRotation(alpha) - a->transform.rotation();
            Vector2 drawn = rb->drawPosition(alpha);
            // The object's offset from the body's transform is turned by the same extra angle as
            // the body and added to the drawn position. Without a turn, a child at x = 3 under a
            // body at 2 that is drawn at 1.8 is drawn at 2.8.
            Vector2 off = Rotate(Vector2(pose.position - bodyPos), delta);
            pose.position = {drawn.x + off.x, drawn.y + off.y, pose.position.z};
            pose.rotation += delta;
        }
        break;
    }
    return pose;
}
} // namespace

size_t Renderer::TextKeyHash::operator()(const TextKeyView& k) const {
    size_t h = std::hash<std::string_view>{}(k.text);
    // The size is multiplied by 8 to leave three low bits for weight and alignment, so these never
    // overlap: 20 px, bold and centred gives 160 + 4 + 1 = 165.
    h ^= std::hash<int>{}(k.px * 8 + (k.bold ? 4 : 0) + (k.align + 1)) + 0x9e3779b97f4a7c15ull + (h << 6) +
         (h >> 2);
    h ^= std::hash<int>{}(k.wrap) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

Renderer::Renderer(SDL_Renderer* target) : _target(target) {
    SDL_RendererInfo info{};
    // A null target, or one whose info cannot be read, counts as not software.
    _software = target && SDL_GetRendererInfo(target, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    _unified = !_software;
}

Renderer::~Renderer() {
    for (auto& [key, e] : _texts)
        if (e.texture) SDL_DestroyTexture(e.texture);
    if (_sheet.texture) SDL_DestroyTexture(_sheet.texture);
    if (_layer.texture) SDL_DestroyTexture(_layer.texture);
    if (_cover.texture) SDL_DestroyTexture(_cover.texture);
    if (_shapeAtlas.texture) SDL_DestroyTexture(_shapeAtlas.texture);
    if (_quadAtlas.mod) SDL_DestroyTexture(_quadAtlas.mod);
    if (_quadAtlas.add) SDL_DestroyTexture(_quadAtlas.add);
    for (SDL_Texture* t : _bigTextures)
        if (t) SDL_DestroyTexture(t);
}

Color Renderer::Collect(Scene& scene, DrawList& out, float alpha) {
    out.Clear();
    Color background = Color::Black();
    // Without a camera the world is left out and the background is black, but the draw sources are
    // still asked.
    if (Camera* cam = Camera::FirstIn(scene)) {
        background = cam->background;
        const float upp = cam->unitsPerPixel();
        const Vector3 cp = cam->transform().position();
        const float halfW = Screen::width() * 0.5f, halfH = Screen::height() * 0.5f;
        // The same mapping as Camera::WorldToScreenPoint, with the camera's position and scale
        // read once for the whole scene.
        auto toScreen = [&](Vector3 p) {
            return Vector2{(p.x - cp.x) / upp + halfW, halfH - (p.y - cp.y) / upp};
        };
        for (auto& holder : scene.objects()) {
            SceneObject* o = holder.get();
            if (!o->activeInHierarchy() || o->isTemplate()) continue;
            bool posed = false;
            Pose pose{};
            Vector3 scale{};
            for (auto& c : o->components()) {
                if (!c->enabled() || c->isDestroyed()) continue;
                auto* sprite = c->As<SpriteRenderer>();
                auto* label = sprite ? nullptr : c->As<TextRenderer>();
                if (!sprite && !label) continue;
                // The pose is worked out once per object, and only when it has something to draw,
                // since it walks up the parents.
                if (!posed) {
                    pose = DrawPose(o, alpha);
                    scale = o->transform.lossyScale();
                    posed = true;
                }
                DrawItem item;
                item.center = toScreen(pose.position);
                item.rotation = pose.rotation;
                if (sprite) {
                    // Radius and thickness are single lengths, so under uneven scale they follow
                    // the smaller axis: a radius of 0.1 at scale (2, 0.5) becomes 0.05 units.
                    float minScale = std::min(std::fabs(scale.x), std::fabs(scale.y));
                    item.shape = sprite->shape;
                    // A mirrored object has a negative scale and so a negative size here; the
                    // sheet paths take the absolute value.
                    item.size = {sprite->size.x * scale.x / upp, sprite->size.y * scale.y / upp};
                    item.color = sprite->color;
                    item.color2 = sprite->color2;
                    item.useGradient = sprite->useGradient;
                    item.cornerRadius = sprite->cornerRadius * minScale / upp;
                    item.thickness = sprite->thickness * minScale / upp;
                    item.fill = sprite->fill;
                    item.layer = sprite->sortingOrder;
                } else {
                    if (label->text.empty()) continue;
                    item.fontPx = label->fontSize * std::fabs(scale.y) / upp;
                    item.color = label->color;
                    item.bold = label->bold;
                    item.layer = label->sortingOrder;
                }
                out.Add(item);
                // Texts go into the slot's own storage: no allocation when it fits.
                if (label) out.items.back().text = label->text;
            }
        }
        // The world is sorted on its own, and the later sort starts at worldEnd, so a source's
        // item with layer -5 still draws over every sprite.
        out.SortByLayer(0);
    }
    size_t worldEnd = out.items.size();
    // A copy (sources may go while drawing), kept between frames.
    static std::vector<DrawSource*> sources;
    sources.assign(DrawSources().begin(), DrawSources().end());
    for (DrawSource* s : sources)
        s->CollectDraws(out);
    out.SortByLayer(worldEnd);
    return background;
}

void Renderer::DrawScene(Scene& scene, float physicsAlpha) {
    Color background = Collect(scene, _list, physicsAlpha);
    Draw(_list, background);
}

// At most one of the two batches holds anything at this point: SheetQuad and Draw each send the
// other one before adding on the software renderer, and a unified renderer leaves the second batch
// empty. The order of the two calls therefore does not affect what covers what.
void Renderer::Flush() {
    Send(_batch, _unified ? _sheet.texture : nullptr);
    Send(_sheetBatch, _sheet.texture);
}

void Renderer::Send(ShapeBatch& batch, SDL_Texture* texture) {
    if (batch.empty()) return;
    const auto& v = batch.vertices();
    const auto& i = batch.indices();
    int rc;
    // (Quads from the sheet are meant to be drawn as rectangles: no separation.)
    if (_software && !texture) {
        // SDL's software renderer draws two consecutive triangles that share an edge
        // as one filled rectangle when one of them has an axis-aligned right angle,
        // whatever the fourth corner is (the fan of a diamond comes out as boxes). An
        // empty triangle far off the target between every two keeps them apart.
        _expanded.clear();
        _expanded.reserve(i.size() * 2);
        for (size_t k = 0; k + 2 < i.size(); k += 3) {
            for (size_t j = 0; j < 3; ++j)
                _expanded.push_back(v[static_cast<size_t>(i[k + j])]);
            _expanded.insert(_expanded.end(), 3, APART);
        }
        rc = SDL_RenderGeometry(_target, texture, _expanded.data(), static_cast<int>(_expanded.size()),
                                nullptr, 0);
    } else {
        rc = SDL_RenderGeometry(_target, texture, v.data(), static_cast<int>(v.size()), i.data(),
                                static_cast<int>(i.size()));
    }
    if (rc != 0) {
        static bool logged = false;
        if (!logged) LogError(std::string("Drawing: shapes could not be drawn: ") + SDL_GetError());
        logged = true;
    }
    ++_stats.geometryCalls;
    _stats.vertices += static_cast<int>(v.size());
    _stats.triangles += static_cast<int>(i.size() / 3);
    batch.Clear();
}

// Makes the sheet on first use; false when there is none (it could not be made).
bool Renderer::EnsureSheet() {
    Sheet& s = _sheet;
    // A failed attempt is remembered and not repeated.
    if (s.texture || s.failed) return s.texture != nullptr;
    s.texture = SDL_CreateTexture(_target, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, SHEET_SIZE,
                                  SHEET_SIZE);
    if (!s.texture) {
        s.failed = true;
        LogError(std::string("Drawing: no sprite sheet, texts and circles are drawn one by one: ") +
                 SDL_GetError());
        return false;
    }
    SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_BLEND);
    // Linear filtering smooths glyphs and discs that are drawn slightly scaled or between pixels.
    SDL_SetTextureScaleMode(s.texture, SDL_ScaleModeLinear);
    s.size = SHEET_SIZE;
    ClearSheet();
    return true;
}

// Transparent, one strip at a time, but for the white block in the corner that plain
// shapes are drawn with.
void Renderer::ClearSheet() {
    Sheet& s = _sheet;
    // A buffer of 64 rows is reused for each strip instead of one as large as the sheet. The last
    // strip ends at the sheet's edge only if SHEET_SIZE is a multiple of 64.
    std::vector<uint32_t> clear(static_cast<size_t>(SHEET_SIZE) * 64, 0);
    for (int y = 0; y < SHEET_SIZE; y += 64) {
        SDL_Rect strip{0, y, SHEET_SIZE, 64};
        SDL_UpdateTexture(s.texture, &strip, clear.data(), SHEET_SIZE * 4);
    }
    const uint32_t white[16] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    SDL_Rect block;
    // The shelf position has to be back at zero before this call, so that the block lands in the
    // corner and the free space starts after it.
    Place(4, 4, block);
    SDL_UpdateTexture(s.texture, &block, white, 16);
    const float k = 1.0f / static_cast<float>(SHEET_SIZE);
    // Points at the middle of the 4 x 4 block, (2, 2) for a block at the origin, so filtering
    // reads only white around it and leaves the vertex colour unchanged.
    _batch.SetBlankTexel({(static_cast<float>(block.x) + 2) * k, (static_cast<float>(block.y) + 2) * k});
}

// A free w x h place on the sheet, shelf by shelf; false when full.
bool Renderer::Place(int w, int h, SDL_Rect& out) {
    Sheet& s = _sheet;
    if (!s.texture) return false;
    // Too large for any sheet, so it is not reported as full: emptying the sheet would not make
    // room.
    if (w > s.size || h > s.size) return false;
    // When the row has no room left, a new shelf starts below the tallest piece of the current
    // one. On a sheet 1000 wide with x at 990, a piece 20 wide goes to x = 0 and y grows by the
    // shelf height.
    if (s.x + w > s.size) {
        s.x = 0;
        s.y += s.shelf;
        s.shelf = 0;
    }
    if (s.y + h > s.size) {
        // Nothing is evicted now; the flag makes the next Draw() empty the sheet.
        s.full = true;
        return false;
    }
    out = {s.x, s.y, w, h};
    s.x += w;
    s.shelf = std::max(s.shelf, h);
    return true;
}

Renderer::GlyphSet* Renderer::Glyphs(int px, bool bold) {
    // Size and weight in one number: 20 px regular is 40, bold is 41.
    const int key = px * 2 + (bold ? 1 : 0);
    if (auto it = _glyphSets.find(key); it != _glyphSets.end()) return it->second.ok ? &it->second : nullptr;
    GlyphSet& set = _glyphSets[key]; // a size that cannot be had is remembered as such
    TTF_Font* font = FontCache::Instance().Font(px, bold);
    if (!font) return nullptr;
    // Only the advances are read for the whole set; the images are made by MakeGlyph as texts need
    // them.
    for (int c = 0; c < GLYPHS; ++c) {
        int minx, maxx, miny, maxy, advance;
        if (TTF_GlyphMetrics32(font, GlyphCode(c), &minx, &maxx, &miny, &maxy, &advance) == 0)
            set.glyphs[c].advance = advance;
    }
    // The taller of the two, in line with how RenderLines sizes a single line, so a text sits at
    // about the same height whichever way it is drawn.
    set.boxHeight = std::max(TTF_FontHeight(font), TTF_FontLineSkip(font));
    set.font = font;
    set.ok = true;
    return &set;
}

// Puts a glyph on the sheet the first time it is drawn; false when the sheet is full.
bool Renderer::MakeGlyph(GlyphSet& set, int index) {
    Glyph& glyph = set.glyphs[index];
    if (glyph.made) return true;
    const Uint32 code = GlyphCode(index);
    // Marked as made without taking a place; only the advance counts for a space.
    if (code == ' ' || code == 0xA0) { // no ink
        glyph.made = true;
        return true;
    }
    char text[3] = {static_cast<char>(code), 0, 0};
    if (code >= 0x80) { // UTF-8
        // U+00E9 becomes the bytes 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
        text[0] = static_cast<char>(0xC0 | (code >> 6));
        text[1] = static_cast<char>(0x80 | (code & 0x3F));
    }
    SDL_Surface* g =
        TTF_RenderUTF8_Blended(static_cast<TTF_Font*>(set.font), text, SDL_Color{255, 255, 255, 255});
    // Converted to the sheet's pixel format, since SDL_UpdateTexture copies the bytes as they are.
    SDL_Surface* argb = g ? SDL_ConvertSurfaceFormat(g, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    bool placed = true;
    SDL_Rect at;
    if (!argb) {
        glyph.made = true; // nothing to draw for it
    } else if (Place(argb->w + 2, argb->h + 2, at)) {
        // The place is two pixels larger each way, leaving a transparent border of one pixel so
        // that filtering does not pick up a neighbouring glyph.
        SDL_Rect dst{at.x + 1, at.y + 1, argb->w, argb->h};
        SDL_UpdateTexture(_sheet.texture, &dst, argb->pixels, argb->pitch);
        glyph.src = {static_cast<float>(dst.x), static_cast<float>(dst.y), static_cast<float>(dst.w),
                     static_cast<float>(dst.h)};
        glyph.made = true;
    } else {
        // Not marked as made, so the glyph is tried again later; until then the text is drawn from
        // its own texture.
        placed = false;
    }
    if (argb) SDL_FreeSurface(argb);
    if (g) SDL_FreeSurface(g);
    return placed;
}

// A full sheet is emptied before the next frame: what is in use then comes back.
void Renderer::ResetSheetIfFull() {
    if (!_sheet.full || !_sheet.texture) return;
    _sheet.full = false;
    _glyphSets.clear();
    _discs.clear();
    _discTexels.clear();
    _quads.Clear(); // their texels are gone (their atlas places stay taken until it is emptied)
    _sheet.x = _sheet.y = _sheet.shelf = 0;
    ClearSheet();
}

// A disc (thickness 0) or a ring of the given outer diameter and thickness in whole
// pixels, drawn once with a soft edge as the triangles' feather has; its place on the
// sheet includes a transparent margin of MARGIN pixels.
constexpr int DISC_MARGIN = 2;
const SDL_FRect* Renderer::Disc(int diameter, int thickness) {
    const int key = diameter * 4096 + thickness;
    if (auto it = _discs.find(key); it != _discs.end()) return it->second.w > 0 ? &it->second : nullptr;
    SDL_FRect& src = _discs[key];
    src = {};
    const int side = diameter + 2 * DISC_MARGIN;
    SDL_Rect at;
    if (!Place(side, side, at)) return nullptr;
    _pixels.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
    const float c = static_cast<float>(side) * 0.5f, r = static_cast<float>(diameter) * 0.5f;
    const float inner = thickness > 0 ? std::max(r - static_cast<float>(thickness), 0.0f) : -1.0f;
    // Coverage by 4x4 samples a pixel: solid inside, fading over a pixel beyond each edge.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            float a = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const float dx = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4 - c;
                    const float dy = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4 - c;
                    const float d = std::sqrt(dx * dx + dy * dy);
                    float k = math::Clamp01(r + ShapeBatch::FEATHER - d);
                    if (inner >= 0) k = std::min(k, math::Clamp01(d - inner + ShapeBatch::FEATHER));
                    a += k;
                }
            const uint32_t alpha = static_cast<uint32_t>(std::lround(a / 16 * 255));
            _pixels[static_cast<size_t>(y * side + x)] = alpha << 24 | 0xFFFFFFu;
        }
    SDL_UpdateTexture(_sheet.texture, &at, _pixels.data(), side * 4);
    if (_software) _discTexels[key] = _pixels; // what cached quads of it are painted from
    src = {static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(side),
           static_cast<float>(side)};
    return &src;
}

// Takes the source in sheet pixels, scales it to texture coordinates from 0 to 1 and adds it to
// the batch that is drawn with the sheet.
void Renderer::SheetQuad(const SDL_FRect& src, SDL_FPoint corners[4], const SDL_Color colors[4]) {
    const float k = 1.0f / static_cast<float>(_sheet.size);
    // On the software renderer plain shapes stay untextured (it fills them far faster),
    // so quads from the sheet wait in a batch of their own.
    if (!_unified) Send(_batch, nullptr);
    (_unified ? _batch : _sheetBatch).AddQuad(corners, colors, {src.x * k, src.y * k, src.w * k, src.h * k});
}

namespace {
SDL_Color ToSdl(Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}
// Counter-clockwise on screen (y down) by `degrees` about `c`.
SDL_FPoint Turn(Vector2 c, float x, float y, float cs, float sn) {
    const float dx = x - c.x, dy = y - c.y;
    // At 90 degrees a point 10 px to the right of the centre ends up 10 px above it.
    return {c.x + dx * cs + dy * sn, c.y - dx * sn + dy * cs};
}
} // namespace

namespace {
// A box kept as its least and greatest corner: {min x, min y, max x, max y}.
constexpr SDL_FRect NO_BOX{1e30f, 1e30f, -1e30f, -1e30f};
void Widen(SDL_FRect* box, SDL_FPoint p) {
    box->x = std::min(box->x, p.x);
    box->y = std::min(box->y, p.y);
    box->w = std::max(box->w, p.x);
    box->h = std::max(box->h, p.y);
}
} // namespace

// Whole circles and rings, round (not stretched), from the sheet.
bool Renderer::DrawSheetShape(const DrawItem& item, SDL_FRect* box) {
    if (item.shape != Shape::circle && item.shape != Shape::ring) return false;
    if (item.fill < 1) return false;
    const float w = std::fabs(item.size.x), h = std::fabs(item.size.y);
    if (std::fabs(w - h) > 0.5f) return false;
    const int diameter = static_cast<int>(std::lround(std::max(w, h)));
    if (diameter < 1 || diameter > SHEET_MAX_DISC) return false;
    const bool turned = std::fabs(item.rotation) >= 1e-3f;
    if (item.useGradient && turned) return false;
    int thickness = 0;
    if (item.shape == Shape::ring) {
        const float r = std::max(w, h) * 0.5f;
        const float t = item.thickness > 0 ? item.thickness : r * 0.2f;
        thickness = std::clamp(static_cast<int>(std::lround(std::min(t, r))), 1, diameter / 2 + 1);
    }
    const SDL_FRect* src = Disc(diameter, thickness);
    if (!src) return false;
    const float half = std::max(w, h) * 0.5f +
                       static_cast<float>(DISC_MARGIN) * std::max(w, h) / static_cast<float>(diameter);
    const Vector2 c = item.center;
    SDL_FPoint corners[4] = {{c.x - half, c.y - half},
                             {c.x + half, c.y - half},
                             {c.x + half, c.y + half},
                             {c.x - half, c.y + half}};
    if (turned) {
        const float rad = item.rotation * math::DEG2RAD, cs = std::cos(rad), sn = std::sin(rad);
        for (SDL_FPoint& p : corners)
            p = Turn(c, p.x, p.y, cs, sn);
    }
    if (box) {
        for (const SDL_FPoint& p : corners)
            Widen(box, p);
        return true;
    }
    const SDL_Color top = ToSdl(item.color), bottom = ToSdl(item.useGradient ? item.color2 : item.color);
    const SDL_Color colors[4] = {top, top, bottom, bottom};
    // (A quad of one colour is copied by SDL as a rectangle already.)
    const bool uniform = top.r == bottom.r && top.g == bottom.g && top.b == bottom.b && top.a == bottom.a;
    if (!turned && !uniform && DrawCachedQuad(*src, corners, colors, diameter * 4096 + thickness)) {
        ++_stats.atlasShapes;
        return true;
    }
    SheetQuad(*src, corners, colors);
    ++_stats.atlasShapes;
    return true;
}

namespace {
// The text's code points when all of them are printable Latin-1 (else false).
bool Latin1(const std::string& text, uint8_t* out, size_t capacity, size_t& count) {
    count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // In UTF-8 only the lead bytes 0xC2 and 0xC3 encode U+0080 to U+00FF; a cut-off
            // sequence at the end of the text is refused too.
            if ((c != 0xC2 && c != 0xC3) || i + 1 >= text.size()) return false;
            const uint32_t next = static_cast<unsigned char>(text[++i]);
            if ((next & 0xC0) != 0x80) return false;
            // The bytes 0xC3 0xA9 give (3 << 6) | 0x29 = 0xE9.
            c = ((c & 0x1F) << 6) | (next & 0x3F);
            if (c < 0xA0) return false;
        } else if (c < ' ' || c > '~') {
            return false;
        }
        // Texts with more characters than the buffer holds are refused rather than shortened.
        if (count == capacity) return false;
        out[count++] = static_cast<uint8_t>(c);
    }
    return true;
}
int GlyphIndex(uint8_t c) {
    // 'A' is 65 - 32 = 33, and U+00E9 is 95 + 73 = 168.
    return c < 0x80 ? c - ' ' : 95 + (c - 0xA0);
}
} // namespace

// Glyph quads of a single-line Latin-1 text, placed as DrawText places a text texture.
// Sizes above 32 px come from a set at a nearby size, scaled (animated labels would
// otherwise make a set every frame).
bool Renderer::DrawSheetText(const DrawItem& item, SDL_FRect* box, bool* unscaled) {
    if (item.wrap) return false;
    uint8_t codes[256];
    size_t n = 0;
    if (!Latin1(item.text, codes, sizeof codes, n)) return false;
    const int px = FontCache::PixelSize(item.fontPx);
    if (px > SHEET_MAX_PX) return false;
    int setPx = px;
    if (px > 32) {
        const int step = px / 16;
        setPx = (px + step / 2) / step * step;
    }
    GlyphSet* set = Glyphs(setPx, item.bold);
    if (!set) return false;
    for (size_t i = 0; i < n; ++i)
        if (!MakeGlyph(*set, GlyphIndex(codes[i]))) return false;
    const float k = setPx == px ? 1.0f : item.fontPx / static_cast<float>(setPx);
    auto* font = static_cast<TTF_Font*>(set->font);
    // Each glyph's step to the next (advance and kerning), asked of the font once: the
    // width and the pen both walk them.
    float steps[sizeof codes];
    float width = 0;
    for (size_t i = 0; i < n; ++i) {
        const float kerning =
            i + 1 < n ? static_cast<float>(TTF_GetFontKerningSizeGlyphs32(font, codes[i], codes[i + 1]))
                      : 0.0f;
        steps[i] = (static_cast<float>(set->glyphs[GlyphIndex(codes[i])].advance) + kerning) * k;
        width += steps[i];
    }
    const float h = static_cast<float>(set->boxHeight) * k;
    const float bw = std::fabs(item.size.x), bh = std::fabs(item.size.y);
    const float x0 = item.align < 0   ? item.center.x - bw * 0.5f
                     : item.align > 0 ? item.center.x + bw * 0.5f - width
                                      : item.center.x - width * 0.5f;
    const float y0 = item.verticalAlign < 0   ? item.center.y - bh * 0.5f
                     : item.verticalAlign > 0 ? item.center.y + bh * 0.5f - h
                                              : item.center.y - h * 0.5f;
    const SDL_Color color = ToSdl(item.color);
    const SDL_Color colors[4] = {color, color, color, color};
    const bool turned = std::fabs(item.rotation) >= 1e-3f;
    const float rad = item.rotation * math::DEG2RAD, cs = std::cos(rad), sn = std::sin(rad);
    float pen = x0;
    for (size_t i = 0; i < n; ++i) {
        const Glyph& g = set->glyphs[GlyphIndex(codes[i])];
        if (g.src.w > 0) {
            const float gw = g.src.w * k, gh = g.src.h * k;
            SDL_FPoint corners[4] = {{pen, y0}, {pen + gw, y0}, {pen + gw, y0 + gh}, {pen, y0 + gh}};
            if (turned)
                for (SDL_FPoint& p : corners)
                    p = Turn(item.center, p.x, p.y, cs, sn);
            if (box)
                for (const SDL_FPoint& p : corners)
                    Widen(box, p);
            else
                SheetQuad(g.src, corners, colors);
        }
        pen += steps[i];
    }
    if (!box) ++_stats.atlasTexts;
    // (Glyphs of their own size, upright, are copied pixel for pixel.)
    if (unscaled) *unscaled = k == 1.0f && !turned;
    return true;
}

namespace {
SDL_Rect ClipRect(const Rect& clip) {
    return {static_cast<int>(std::floor(clip.x)), static_cast<int>(std::floor(clip.y)),
            static_cast<int>(std::ceil(clip.x + clip.width) - std::floor(clip.x)),
            static_cast<int>(std::ceil(clip.y + clip.height) - std::floor(clip.y))};
}
} // namespace

void Renderer::SetClip(const Rect& clip) {
    if (clip == _clip) return;
    Flush();
    _clip = clip;
    SDL_Rect r{0, 0, _targetW, _targetH};
    bool clipped = true;
    if (clip.width > 0 && clip.height > 0)
        r = ClipRect(clip);
    else if (!_inColumn) // (in a column nothing of the screen spills onto the display around it)
        clipped = false;
    if (_region.w > 0) {
        // Inside the region drawn in (the items drawn there touch it: never empty).
        SDL_Rect in = _region;
        if (clipped && !SDL_IntersectRect(&r, &_region, &in)) in = {_region.x, _region.y, 1, 1};
        r = in;
        clipped = true;
    }
    SDL_RenderSetClipRect(_target, clipped ? &r : nullptr);
}

namespace {
// Transparent black all over (in blend mode NONE, leaving that mode on).
void ClearTexture(SDL_Renderer* r, SDL_Texture* texture) {
    SDL_Texture* previous = SDL_GetRenderTarget(r);
    if (SDL_SetRenderTarget(r, texture) != 0) return;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
    SDL_RenderClear(r);
    SDL_SetRenderTarget(r, previous);
}
} // namespace

// Makes the shape atlas on first use (before the frame's drawing starts); false when
// there is none.
bool Renderer::EnsureShapeAtlas() {
    ShapeAtlas& a = _shapeAtlas;
    if (a.texture || a.failed) return a.texture != nullptr;
    float sx = 1, sy = 1;
    SDL_RenderGetScale(_target, &sx, &sy);
    // Pictures are placed by whole pixels of the target: only an unscaled one will do.
    a.texture = sx == 1 && sy == 1
                    ? SDL_CreateTexture(_target, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                        SHAPE_ATLAS_SIZE, SHAPE_ATLAS_SIZE)
                    : nullptr;
    if (!a.texture) {
        a.failed = true;
        return false;
    }
    SDL_SetTextureBlendMode(a.texture, SDL_BLENDMODE_BLEND);
    ClearTexture(_target, a.texture);
    return true;
}

// A full atlas is emptied before the next frame: what is in use then is drawn again.
void Renderer::ResetShapeAtlasIfFull() {
    _bigSeen.swap(_bigSeenNow);
    _bigSeenNow.clear();
    if (_bigFull) {
        _bigFull = false;
        _bigShapes.Clear();
    }
    _shapeAtlas.emptiedThisFrame = false;
    _quadAtlas.emptiedThisFrame = false;
    if (_quadAtlas.full) {
        _quadAtlas.full = false;
        EmptyQuadAtlas();
    }
    if (!_shapeAtlas.full) return;
    _shapeAtlas.full = false;
    EmptyShapeAtlas();
}

void Renderer::EmptyShapeAtlas() {
    _shapeAtlas.x = _shapeAtlas.y = _shapeAtlas.shelf = 0;
    _shapes.Clear();
    ClearTexture(_target, _shapeAtlas.texture);
}

// Moves to the next shelf when the picture does not fit on this one; false when the
// atlas has no room left for it.
bool Renderer::FitShape(int w, int h) {
    ShapeAtlas& a = _shapeAtlas;
    if (a.x + w + 1 > SHAPE_ATLAS_SIZE) {
        a.x = 0;
        a.y += a.shelf;
        a.shelf = 0;
    }
    return a.y + h + 1 <= SHAPE_ATLAS_SIZE;
}

// A plain shape copied from its picture (drawn first when it is new); false when it is
// to be filled as it is (not the software renderer, no room for its picture).
bool Renderer::DrawCachedShape(const DrawItem& item) {
    if (!_software || !_shapeCacheOn || !_shapeAtlas.texture) return false;
    _one.Clear();
    _one.Add(item);
    if (_one.empty()) return true; // nothing to fill
    if (_shapes.MakeKey(_one.vertices(), _one.indices(), SHAPE_MAX_SIDE)) {
        int picture = _shapes.Find();
        if (picture < 0) {
            // A shape that cannot be copied is remembered as such (no place).
            if (_shapes.Overlaps()) return _shapes.Add(SDL_Rect{}), false;
            picture = MakeShapePicture();
            if (picture < 0) return false;
            ++_stats.shapesMade;
        }
        if (_shapes.place(picture).w == 0) return false;
        DrawPicture(_shapeAtlas.texture, _shapes.place(picture), _shapes.keyX(), _shapes.keyY());
        return true;
    }
    if (!_bigShapes.MakeKey(_one.vertices(), _one.indices(), INT_MAX, true)) return false;
    // Only the part on the target can show.
    const SDL_Rect bounds{_bigShapes.keyX(), _bigShapes.keyY(), _bigShapes.keyW(), _bigShapes.keyH()};
    const SDL_Rect target{0, 0, _targetW, _targetH};
    SDL_Rect visible;
    if (!SDL_IntersectRect(&bounds, &target, &visible)) return true;
    if (_bigW != _targetW || _bigH != _targetH) {
        _bigShapes.Clear();
        _bigW = _targetW;
        _bigH = _targetH;
    }
    int picture = _bigShapes.Find();
    if (picture < 0) {
        const uint64_t hash = _bigShapes.keyHash();
        if (_bigSeenNow.size() < 64) _bigSeenNow.push_back(hash);
        if (std::find(_bigSeen.begin(), _bigSeen.end(), hash) == _bigSeen.end()) return false;
        if (_bigShapes.Overlaps()) return false;
        picture = MakeBigPicture(visible);
        if (picture < 0) return false;
        ++_stats.shapesMade;
    }
    const SDL_Rect& at = _bigShapes.place(picture);
    DrawPicture(_bigTextures[static_cast<size_t>(picture)], SDL_Rect{0, 0, at.w, at.h}, at.x, at.y);
    return true;
}

// A quad from the sheet whose corners differ in colour (a ball's gradient disc), copied
// from its two pictures in the shape atlas (painted first when new): SDL's software
// renderer fills such a quad as two textured triangles, texel by texel with several
// divisions each; the pictures give the same pixels (ShapeCache::PaintTextured). False
// when it is to go out as a quad (not the software renderer, no room, a texel outside
// the disc).
bool Renderer::DrawCachedQuad(const SDL_FRect& src, SDL_FPoint corners[4], const SDL_Color colors[4],
                              int disc) {
    if (!_software || !_shapeCacheOn || !_shapeAtlas.texture || _sheet.size < 1) return false;
    const auto texels = _discTexels.find(disc);
    if (texels == _discTexels.end()) return false;
    QuadAtlas& a = _quadAtlas;
    if (!a.mod && !a.failed) {
        // Two textures, each with its blend mode kept (switching a texture's blend mode
        // makes SDL map its surface anew, an allocation each time).
        a.mod = SDL_CreateTexture(_target, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                  QUAD_ATLAS_SIZE, QUAD_ATLAS_SIZE);
        a.add = SDL_CreateTexture(_target, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                  QUAD_ATLAS_SIZE, QUAD_ATLAS_SIZE);
        a.failed = !a.mod || !a.add;
        if (!a.failed) {
            SDL_SetTextureBlendMode(a.mod, SDL_BLENDMODE_MOD);
            SDL_SetTextureBlendMode(a.add, SDL_BLENDMODE_ADD);
        }
    }
    if (a.failed) return false;
    const float k = 1.0f / static_cast<float>(_sheet.size);
    _one.Clear();
    _one.AddQuad(corners, colors, {src.x * k, src.y * k, src.w * k, src.h * k});
    if (!_quads.MakeTexturedKey(_one.vertices(), _one.indices(), _sheet.size, _sheet.size, QUAD_MAX_SIDE))
        return false;
    int picture = _quads.Find();
    if (picture < 0) {
        const SDL_Rect area{static_cast<int>(src.x), static_cast<int>(src.y), static_cast<int>(src.w),
                            static_cast<int>(src.h)};
        if (texels->second.size() != static_cast<size_t>(area.w) * static_cast<size_t>(area.h)) return false;
        // A quad that cannot be copied is remembered as such (no place).
        if (!_quads.PaintTextured(_picture, _picture2, texels->second.data(), area))
            return _quads.Add(SDL_Rect{}), false;
        picture = MakeQuadPicture();
        if (picture < 0) return false;
        ++_stats.shapesMade;
    }
    const SDL_Rect& place = _quads.place(picture);
    if (place.w == 0) return false;
    Flush(); // what comes before it
    const SDL_Rect dst{_quads.keyX(), _quads.keyY(), place.w, place.h};
    SDL_RenderCopy(_target, a.mod, &place, &dst);
    SDL_RenderCopy(_target, a.add, &place, &dst);
    ++_stats.cachedShapes;
    return true;
}

// Puts the last quad key's two pictures (_picture, _picture2) at the same free place of
// the quad atlas' two textures; their number, or -1 when it is full (emptied at once,
// once a frame: the copies queued so far are made before a texture changes).
int Renderer::MakeQuadPicture() {
    QuadAtlas& a = _quadAtlas;
    const int w = _quads.keyW(), h = _quads.keyH();
    auto fit = [&] {
        if (a.x + w + 1 > QUAD_ATLAS_SIZE) {
            a.x = 0;
            a.y += a.shelf;
            a.shelf = 0;
        }
        return a.y + h + 1 <= QUAD_ATLAS_SIZE && _quads.HasRoom();
    };
    if (!fit()) {
        if (a.emptiedThisFrame) {
            a.full = true;
            return -1;
        }
        EmptyQuadAtlas();
        a.emptiedThisFrame = true;
        if (!fit()) {
            a.full = true;
            return -1;
        }
    }
    const SDL_Rect place{a.x, a.y, w, h};
    if (SDL_UpdateTexture(a.mod, &place, _picture.data(), w * 4) != 0 ||
        SDL_UpdateTexture(a.add, &place, _picture2.data(), w * 4) != 0)
        return -1;
    const int picture = _quads.Add(place);
    if (picture < 0) {
        a.full = true;
        return -1;
    }
    a.x += w + 1;
    a.shelf = std::max(a.shelf, h + 1);
    return picture;
}

void Renderer::EmptyQuadAtlas() {
    _quadAtlas.x = _quadAtlas.y = _quadAtlas.shelf = 0;
    _quads.Clear();
}

// Copies a picture (blended, as the triangles' temporary surfaces are) with its top
// left corner at (x, y), after the shapes before it.
void Renderer::DrawPicture(SDL_Texture* texture, const SDL_Rect& place, int x, int y) {
    Send(_batch, nullptr);
    const SDL_Rect dst{x, y, place.w, place.h};
    SDL_RenderCopy(_target, texture, &place, &dst);
    ++_stats.cachedShapes;
}

// Paints the last big key's triangles into a texture of their own, the part in
// `visible` (target pixels) at its top left; the picture's number, or -1 when there
// are as many as kept (then the pictures are dropped before the next frame).
int Renderer::MakeBigPicture(const SDL_Rect& visible) {
    const size_t slot = _bigShapes.size();
    if (slot >= static_cast<size_t>(BIG_PICTURES)) {
        _bigFull = true;
        return -1;
    }
    if (_bigTextures.size() <= slot) {
        _bigTextures.resize(slot + 1, nullptr);
        _bigSizes.resize(slot + 1, SDL_Point{0, 0});
    }
    SDL_Texture*& texture = _bigTextures[slot];
    SDL_Point& size = _bigSizes[slot];
    if (size.x < visible.w || size.y < visible.h) {
        if (texture) SDL_DestroyTexture(texture);
        size = {std::max(size.x, visible.w), std::max(size.y, visible.h)};
        texture =
            SDL_CreateTexture(_target, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, size.x, size.y);
        if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    if (!texture) {
        size = {0, 0};
        return -1;
    }
    _bigShapes.Paint(_picture, visible.w, visible.h, _bigShapes.keyX() - visible.x,
                     _bigShapes.keyY() - visible.y);
    const SDL_Rect area{0, 0, visible.w, visible.h};
    if (SDL_UpdateTexture(texture, &area, _picture.data(), visible.w * 4) != 0) return -1;
    return _bigShapes.Add(visible);
}

// Paints the last key's triangles into a free place of the atlas, unblended, as the
// software renderer fills each blended triangle into its temporary surface; remembers
// the place; its number, or -1 when the atlas is full.
int Renderer::MakeShapePicture() {
    ShapeAtlas& a = _shapeAtlas;
    const int w = _shapes.keyW(), h = _shapes.keyH();
    if (!FitShape(w, h) || !_shapes.HasRoom()) {
        // Emptied at once, once a frame: the copies made so far are on the target
        // already (switching targets runs them), the rest of the frame finds room.
        if (a.emptiedThisFrame) {
            a.full = true;
            return -1;
        }
        Flush();
        EmptyShapeAtlas();
        SDL_SetRenderDrawBlendMode(_target, SDL_BLENDMODE_BLEND);
        RestoreTargetState();
        a.emptiedThisFrame = true;
        if (!FitShape(w, h) || !_shapes.HasRoom()) {
            a.full = true;
            return -1;
        }
    }
    const SDL_Rect place{a.x, a.y, w, h};
    _shapes.Paint(_picture, w, h, 0, 0);
    if (SDL_UpdateTexture(a.texture, &place, _picture.data(), w * 4) != 0) return -1;
    const int picture = _shapes.Add(place);
    if (picture < 0) {
        a.full = true;
        return -1;
    }
    a.x += w + 1;
    a.shelf = std::max(a.shelf, h + 1);
    return picture;
}

// After drawing into another texture: the target's column and clip as they were.
void Renderer::RestoreTargetState() {
    if (_inColumn) {
        const Rect column = Screen::column();
        const SDL_Rect view{static_cast<int>(column.x), static_cast<int>(column.y),
                            static_cast<int>(column.width), static_cast<int>(column.height)};
        SDL_RenderSetViewport(_target, &view);
    } else {
        SDL_RenderSetViewport(_target, nullptr);
    }
    const Rect clip = _clip;
    _clip = Rect{-1, -1, -1, -1};
    SetClip(clip);
}

// Clears the current target to `background` and sets up the screen's column.
void Renderer::Begin(Color background) {
    SDL_RenderSetViewport(_target, nullptr);
    SDL_RenderSetClipRect(_target, nullptr);
    SDL_SetRenderDrawBlendMode(_target, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_target, ToByte(background.r), ToByte(background.g), ToByte(background.b), 255);
    SDL_RenderClear(_target);
    SDL_SetRenderDrawBlendMode(_target, SDL_BLENDMODE_BLEND);
    SDL_GetRendererOutputSize(_target, &_targetW, &_targetH);
    if (_inColumn) {
        const Rect column = Screen::column();
        const SDL_Rect view{static_cast<int>(column.x), static_cast<int>(column.y),
                            static_cast<int>(column.width), static_cast<int>(column.height)};
        SDL_RenderSetViewport(_target, &view);
        _targetW = view.w;
        _targetH = view.h;
    }
    _clip = Rect{-1, -1, -1, -1};
    SetClip(Rect{});
}

namespace {
// Shapes entirely off a target of w x h pixels (beams glow past their box).
bool OffTarget(const DrawItem& item, int w, int h) {
    if (!item.text.empty()) return false;
    const float reach =
        0.5f * std::hypot(item.size.x, item.size.y) * (item.shape == Shape::beam ? 2.0f : 1.0f) + 2;
    return item.center.x + reach < 0 || item.center.y + reach < 0 ||
           item.center.x - reach > static_cast<float>(w) || item.center.y - reach > static_cast<float>(h);
}
} // namespace

void Renderer::DrawRange(const DrawList& list, size_t from, size_t to, const std::vector<uint8_t>* use) {
    for (size_t k = from; k < to; ++k) {
        if (use && !(*use)[k]) continue;
        const DrawItem& item = list.items[k];
        if (OffTarget(item, _targetW, _targetH)) {
            ++_stats.culledItems;
            continue;
        }
        DrawItemNow(item);
    }
    Flush();
    SetClip(Rect{});
}

void Renderer::DrawItemNow(const DrawItem& item) {
    SetClip(item.clip);
    if (item.text.empty()) {
        if (!DrawSheetShape(item)) {
            if (!_unified) Send(_sheetBatch, _sheet.texture);
            if (!DrawCachedShape(item)) _batch.Add(item);
        }
    } else if (item.fontPx >= 1 && item.color.a > 0) {
        if (!DrawSheetText(item)) {
            Flush();
            DrawText(item);
        }
    }
}

// How many leading items equal last frame's (none when the background, the target's
// size or the screen's column changed); remembers this frame's items for the next.
namespace {
// Of the first `from` entries of `v`: the last `kept` move to the end of the first `to`,
// and those before them from `first` on become `fill`.
template <class T>
void Shift(std::vector<T>& v, size_t from, size_t to, size_t first, size_t kept, const T& fill) {
    if (v.size() < to) v.resize(to, fill);
    if (to > from)
        for (size_t i = kept; i-- > 0;)
            v[to - kept + i] = v[from - kept + i];
    else
        for (size_t i = 0; i < kept; ++i)
            v[to - kept + i] = v[from - kept + i];
    for (size_t k = first; k < to - kept; ++k)
        v[k] = fill;
}
} // namespace

// The list went from `from` items to `to`, the first `first` and the last `kept` the
// same: what is kept of each item moves with it.
void Renderer::Realign(size_t from, size_t to, size_t first, size_t kept) {
    // (Items compared again below: the ones between are set then.)
    Shift(_previous, from, to, first, kept, DrawItem{});
    Shift(_age, from, to, first, kept, uint8_t{0});
    if (_bounds.size() >= from) {
        Shift(_bounds, from, to, first, kept, SDL_Rect{0, 0, 0, 0});
        Shift(_boundsExact, from, to, first, kept, uint8_t{0});
        Shift(_boundsAt, from, to, first, kept, uint64_t{0});
    }
    Cover& c = _cover;
    if (!c.valid || c.count != from) {
        c.valid = false;
        return;
    }
    // The items that went are painted out of the cover before it is next copied.
    for (size_t k = first; k < from - kept; ++k)
        if (c.held[k]) {
            if (c.bounds[k].w > 0) _coverGhosts.push_back(c.bounds[k]);
            --c.heldCount;
        }
    Shift(c.items, from, to, first, kept, DrawItem{});
    Shift(c.held, from, to, first, kept, uint8_t{0});
    Shift(c.bounds, from, to, first, kept, SDL_Rect{0, 0, 0, 0});
    Shift(c.exact, from, to, first, kept, uint8_t{0});
    c.count = to;
}

size_t Renderer::StablePrefix(const DrawList& list, Color background) {
    const Rect column = Screen::column();
    size_t same = 0;
    const bool comparable = background == _previousBackground && _targetW == _previousW &&
                            _targetH == _previousH && _inColumn == _previousInColumn &&
                            column == _previousColumn;
    if (comparable) {
        const size_t n = std::min(_previousCount, list.items.size());
        while (same < n && list.items[same] == _previous[same])
            ++same;
    }
    const size_t count = list.items.size();
    _steadyFrames = comparable ? _steadyFrames + 1 : 0;
    if (_previous.size() < count) _previous.resize(count);
    if (_age.size() < count) _age.resize(count, 0);
    if (comparable && count != _previousCount) {
        // Items came or went: those after them (the same last items as last frame) keep
        // what is known of them at their new places.
        const size_t from = _previousCount;
        size_t kept = 0;
        while (kept < std::min(count, from) - same &&
               list.items[count - 1 - kept] == _previous[from - 1 - kept])
            ++kept;
        Realign(from, count, same, kept);
    }
    const bool steady = comparable;
    for (size_t k = 0; k < same; ++k)
        _age[k] = static_cast<uint8_t>(std::min(_age[k] + 1, 255));
    for (size_t k = same; k < count; ++k) {
        if (steady && list.items[k] == _previous[k]) {
            _age[k] = static_cast<uint8_t>(std::min(_age[k] + 1, 255));
            continue;
        }
        _age[k] = 0;
        _previous[k] = list.items[k]; // a text's storage is reused
    }
    _previousCount = count;
    _previousBackground = background;
    _previousW = _targetW;
    _previousH = _targetH;
    _previousInColumn = _inColumn;
    _previousColumn = column;
    return same;
}

size_t Renderer::DrawLayer(const DrawList& list, Color background, size_t prefix) {
    const size_t lastPrefix = _lastPrefix;
    _lastPrefix = prefix;
    // Drawn anew once the unchanged part has kept its length for a frame (so a part that
    // changes every other frame is not drawn twice a frame).
    if (prefix > 0 && prefix != _layer.count && prefix == lastPrefix) {
        if (_layer.texture && (_layer.w != _targetW || _layer.h != _targetH)) {
            SDL_DestroyTexture(_layer.texture);
            _layer.texture = nullptr;
        }
        if (!_layer.texture) {
            _layer.texture = SDL_CreateTexture(_target, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                               _targetW, _targetH);
            _layer.w = _targetW;
            _layer.h = _targetH;
        }
        _layer.count = 0;
        if (_layer.texture && SDL_SetRenderTarget(_target, _layer.texture) == 0) {
            const bool inColumn = _inColumn;
            Begin(background);
            DrawRange(list, 0, prefix);
            SDL_SetRenderTarget(_target, nullptr);
            _inColumn = inColumn;
            _layer.count = prefix;
            _stats.layerRedrawn = true;
        }
    }
    if (_layer.count == 0) return 0;
    SDL_RenderSetViewport(_target, nullptr);
    SDL_RenderSetClipRect(_target, nullptr);
    SDL_SetTextureBlendMode(_layer.texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(_target, _layer.texture, nullptr, nullptr);
    // The rest is drawn over it as over a cleared target.
    SDL_SetRenderDrawBlendMode(_target, SDL_BLENDMODE_BLEND);
    if (_inColumn) {
        const Rect column = Screen::column();
        const SDL_Rect view{static_cast<int>(column.x), static_cast<int>(column.y),
                            static_cast<int>(column.width), static_cast<int>(column.height)};
        SDL_RenderSetViewport(_target, &view);
    }
    _clip = Rect{-1, -1, -1, -1};
    SetClip(Rect{});
    _stats.layerItems = static_cast<int>(_layer.count);
    return _layer.count;
}

namespace {
constexpr int COVER_SETTLE = 3;             // frames an item stays the same before the cover takes it
constexpr size_t COVER_WAIT = 30;           // frames of a list of one length before a cover is drawn
constexpr int COVER_SETTLES_PER_FRAME = 24; // items painted into the cover in a frame, at most

bool Touch(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
bool Holds(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}
SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}
int Pixel(float v) {
    return static_cast<int>(std::clamp(v, -1e6f, 1e6f));
}
} // namespace

// The pixels of the target the item can touch, its clip applied (zero size: none), with
// a margin for the renderer's snapping; `exact`: drawn clipped to any rectangle, its
// pixels there are those it has drawn whole (filled triangles and unscaled copies of
// their pictures; not scaled or turned copies from the sheet or a text texture).
void Renderer::ItemBounds(const DrawItem& item, SDL_Rect& out, bool& exact) {
    out = {0, 0, 0, 0};
    exact = false;
    if (OffTarget(item, _targetW, _targetH)) return;
    SDL_FRect box = NO_BOX;
    if (item.text.empty()) {
        if (DrawSheetShape(item, &box)) {
            // An upright gradient disc is filled texel by texel or copied from its
            // pictures unscaled; one of a single colour is a scaled copy.
            exact = item.useGradient && !(item.color == item.color2) && std::fabs(item.rotation) < 1e-3f;
        } else {
            _one.Clear();
            _one.Add(item);
            for (const SDL_Vertex& v : _one.vertices())
                Widen(&box, v.position);
            exact = true;
        }
    } else {
        if (item.fontPx < 1 || item.color.a <= 0) return;
        // (Glyph quads are copied scaled or not as their float corners round: either way
        // a copy cut by a clip can take other texels.)
        if (!DrawSheetText(item, &box)) DrawText(item, &box);
    }
    if (box.x > box.w || box.y > box.h) return;
    const int x0 = Pixel(std::floor(box.x)) - 2, y0 = Pixel(std::floor(box.y)) - 2;
    const int x1 = Pixel(std::ceil(box.w)) + 2, y1 = Pixel(std::ceil(box.h)) + 2;
    const SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    SDL_Rect on{0, 0, _targetW, _targetH};
    if (item.clip.width > 0 && item.clip.height > 0) {
        const SDL_Rect clip = ClipRect(item.clip);
        if (!SDL_IntersectRect(&on, &clip, &on)) return;
    }
    if (!SDL_IntersectRect(&r, &on, &out)) out = {0, 0, 0, 0};
}

// Every item's bounds, those of an item that stayed the same since last frame kept.
void Renderer::FrameBounds(const DrawList& list) {
    const size_t n = list.items.size();
    if (_bounds.size() < n) {
        _bounds.resize(n);
        _boundsExact.resize(n);
        _boundsAt.resize(n, 0);
    }
    for (size_t k = 0; k < n; ++k) {
        if (!(_boundsAt[k] + 1 == _frame && _age[k] >= 1)) {
            bool exact = false;
            ItemBounds(list.items[k], _bounds[k], exact);
            _boundsExact[k] = exact;
        }
        _boundsAt[k] = _frame;
    }
}

// Widens each region over the items (of the first `count`, those `use` allows) whose
// pixels change when clipped and that it cuts, until none is cut, and joins regions
// that overlap so much that their union costs no more than both. (Regions may overlap:
// each is drawn from the background up, so a pixel in two is drawn the same twice.)
// False when the regions cover more than half the target (then the frame is drawn whole).
bool Renderer::MergeRegions(std::vector<SDL_Rect>& rects, size_t count, const std::vector<SDL_Rect>& bounds,
                            const std::vector<uint8_t>& exact, const std::vector<uint8_t>* use) {
    _loose.clear();
    for (size_t k = 0; k < count; ++k)
        if ((!use || (*use)[k]) && !exact[k] && bounds[k].w > 0) _loose.push_back(static_cast<uint32_t>(k));
    auto area = [](const SDL_Rect& r) { return static_cast<int64_t>(r.w) * r.h; };
    const int64_t most = static_cast<int64_t>(_targetW) * _targetH / 2;
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size();) {
                if (Touch(rects[i], rects[j]) &&
                    area(Union(rects[i], rects[j])) <= area(rects[i]) + area(rects[j])) {
                    rects[i] = Union(rects[i], rects[j]);
                    rects[j] = rects.back();
                    rects.pop_back();
                    j = i + 1;
                    changed = true;
                } else {
                    ++j;
                }
            }
        for (SDL_Rect& r : rects)
            for (uint32_t k : _loose)
                if (Touch(bounds[k], r) && !Holds(r, bounds[k])) {
                    r = Union(r, bounds[k]);
                    changed = true;
                }
    }
    int64_t total = 0;
    for (const SDL_Rect& r : rects)
        total += area(r);
    return total <= most;
}

void Renderer::SetRegion(const SDL_Rect* region) {
    Flush();
    _region = region ? *region : SDL_Rect{0, 0, 0, 0};
    _clip = Rect{-1, -1, -1, -1};
    SetClip(Rect{});
}

// Inside each region: the background, then every item (of the first `count`, those
// `use` allows) that touches it, in order, clipped to it.
void Renderer::DrawRegions(const std::vector<SDL_Rect>& rects, const DrawItem* items, size_t count,
                           const std::vector<SDL_Rect>& bounds, const std::vector<uint8_t>* use,
                           Color background) {
    for (const SDL_Rect& r : rects) {
        SetRegion(nullptr);
        SDL_SetRenderDrawBlendMode(_target, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_target, ToByte(background.r), ToByte(background.g), ToByte(background.b),
                               255);
        SDL_RenderFillRect(_target, &r);
        SDL_SetRenderDrawBlendMode(_target, SDL_BLENDMODE_BLEND);
        SetRegion(&r);
        for (size_t k = 0; k < count; ++k)
            if ((!use || (*use)[k]) && bounds[k].w > 0 && Touch(bounds[k], r)) DrawItemNow(items[k]);
        Flush();
    }
    SetRegion(nullptr);
}

// Draws the cover anew: the background and every item that has stayed the same for a
// few frames.
void Renderer::BuildCover(const DrawList& list, Color background) {
    Cover& c = _cover;
    c.valid = false;
    if (c.texture && (c.w != _targetW || c.h != _targetH)) {
        SDL_DestroyTexture(c.texture);
        c.texture = nullptr;
    }
    if (!c.texture) {
        c.texture =
            SDL_CreateTexture(_target, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, _targetW, _targetH);
        if (!c.texture) return;
        SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_NONE);
        c.w = _targetW;
        c.h = _targetH;
    }
    const size_t n = list.items.size();
    c.items.resize(n);
    c.held.assign(n, 0);
    c.bounds.assign(n, SDL_Rect{0, 0, 0, 0});
    c.exact.assign(n, 0);
    c.heldCount = 0;
    _coverGhosts.clear();
    for (size_t k = 0; k < n; ++k) {
        c.items[k] = list.items[k];
        if (_age[k] < COVER_SETTLE) continue;
        c.held[k] = 1;
        c.bounds[k] = _bounds[k];
        c.exact[k] = _boundsExact[k];
        ++c.heldCount;
    }
    if (SDL_SetRenderTarget(_target, c.texture) != 0) return;
    Begin(background);
    DrawRange(list, 0, n, &c.held);
    SDL_SetRenderTarget(_target, nullptr);
    c.valid = true;
    c.count = n;
    c.background = background;
    _stats.coverRedrawn = true;
}

bool Renderer::DrawOverCover(const DrawList& list, Color background) {
    Cover& c = _cover;
    const size_t n = list.items.size();
    if (c.valid && (_steadyFrames == 0 || c.count != n || c.w != _targetW || c.h != _targetH ||
                    !(c.background == background)))
        c.valid = false;
    if (_inColumn || n == 0 || (!c.valid && _steadyFrames < COVER_WAIT)) return false;
    FrameBounds(list);
    if (!c.valid) {
        BuildCover(list, background);
        if (!c.valid) return false;
    } else {
        // Items that changed and have stayed so for a few frames are painted into it.
        _settleRegions.assign(_coverGhosts.begin(), _coverGhosts.end());
        _coverGhosts.clear();
        int settled = 0;
        for (size_t k = 0; k < n && settled < COVER_SETTLES_PER_FRAME; ++k) {
            if (_age[k] < COVER_SETTLE || (c.held[k] && list.items[k] == c.items[k])) continue;
            if (c.held[k] && c.bounds[k].w > 0) _settleRegions.push_back(c.bounds[k]);
            if (_bounds[k].w > 0) _settleRegions.push_back(_bounds[k]);
            c.items[k] = list.items[k];
            c.bounds[k] = _bounds[k];
            c.exact[k] = _boundsExact[k];
            if (!c.held[k]) ++c.heldCount;
            c.held[k] = 1;
            ++settled;
        }
        _stats.coverSettled = settled;
        if (!_settleRegions.empty()) {
            if (!MergeRegions(_settleRegions, n, c.bounds, c.exact, &c.held)) {
                BuildCover(list, background);
                if (!c.valid) return false;
            } else if (SDL_SetRenderTarget(_target, c.texture) == 0) {
                SDL_RenderSetViewport(_target, nullptr);
                DrawRegions(_settleRegions, c.items.data(), n, c.bounds, &c.held, background);
                SDL_SetRenderTarget(_target, nullptr);
            } else {
                c.valid = false;
                return false;
            }
        }
    }
    // What differs from the cover: items it does not hold, and those it holds otherwise
    // (where they are now and where it shows them).
    _regions.clear();
    for (size_t k = 0; k < n; ++k) {
        if (!c.held[k]) {
            if (_bounds[k].w > 0) _regions.push_back(_bounds[k]);
        } else if (!(list.items[k] == c.items[k])) {
            if (_bounds[k].w > 0) _regions.push_back(_bounds[k]);
            if (c.bounds[k].w > 0) _regions.push_back(c.bounds[k]);
        }
    }
    if (!MergeRegions(_regions, n, _bounds, _boundsExact, nullptr)) return false;
    SDL_RenderSetViewport(_target, nullptr);
    SDL_RenderSetClipRect(_target, nullptr);
    SDL_RenderCopy(_target, c.texture, nullptr, nullptr);
    SDL_SetRenderDrawBlendMode(_target, SDL_BLENDMODE_BLEND);
    _clip = Rect{-1, -1, -1, -1};
    DrawRegions(_regions, list.items.begin(), n, _bounds, nullptr, background);
    SetClip(Rect{});
    _stats.coverUsed = true;
    _stats.coverRects = static_cast<int>(_regions.size());
    _stats.coverItems = static_cast<int>(c.heldCount);
    return true;
}

void Renderer::Draw(const DrawList& list, Color background) {
    _stats = {};
    _stats.items = static_cast<int>(list.items.size());
    ++_frame;
    _batch.Clear();
    _sheetBatch.Clear();
    if (EnsureSheet()) ResetSheetIfFull();
    if (_software && _shapeCacheOn && EnsureShapeAtlas()) ResetShapeAtlasIfFull();
    SDL_GetRendererOutputSize(_target, &_targetW, &_targetH);
    // On a display wider than the screen, the screen is drawn in its column and the
    // rest of the display shows the background.
    const Rect column = Screen::column();
    _inColumn = _targetW == Screen::displayWidth() && _targetH == Screen::displayHeight() &&
                (column.width < static_cast<float>(_targetW) || column.height < static_cast<float>(_targetH));
    const size_t prefix = _software && _layerCache ? StablePrefix(list, background) : 0;
    // The layer shows items that changed, or a target of another size: no longer of use
    // (checked every frame, those drawn over the cover too).
    if (_layer.count > prefix || _layer.w != _targetW || _layer.h != _targetH) _layer.count = 0;
    if (_software && _layerCache && DrawOverCover(list, background)) {
        EvictTexts();
        _stats.cachedTexts = static_cast<int>(_texts.size());
        return;
    }
    const size_t from = _software && _layerCache ? DrawLayer(list, background, prefix) : 0;
    if (from == 0)
        Begin(background);
    else if (_inColumn) {
        _targetW = static_cast<int>(column.width);
        _targetH = static_cast<int>(column.height);
    }
    DrawRange(list, from, list.items.size());
    EvictTexts();
    _stats.cachedTexts = static_cast<int>(_texts.size());
}

Renderer::TextEntry* Renderer::TextTexture(const DrawItem& item) {
    FontCache& fonts = FontCache::Instance();
    int px = FontCache::PixelSize(item.fontPx);
    // 0 without wrapping, so a label whose box changes size keeps its texture. With wrapping,
    // widths within one whole pixel share an entry: 120.7 counts as 120.
    int wrap = item.wrap ? static_cast<int>(std::fabs(item.size.x)) : 0;
    // Looks up without copying the text; the owning key is built only for a new entry.
    const TextKeyView view{item.text, px, item.bold, item.align, wrap};
    auto it = _texts.find(view);
    if (it == _texts.end()) {
        TextKey key{item.text, px, item.bold, item.align, wrap};
        TextEntry e;
        auto lines = fonts.Lines(item.text, px, item.bold, static_cast<float>(wrap));
        if (SDL_Surface* s = fonts.RenderLines(lines, px, item.bold, item.align)) {
            e.texture = SDL_CreateTextureFromSurface(_target, s);
            e.width = s->w;
            e.height = s->h;
            SDL_FreeSurface(s);
            if (e.texture) {
                SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
            }
        }
        // Stored even when there is no texture, so a text that cannot be rendered is not attempted
        // again each frame while its entry lasts.
        it = _texts.emplace(std::move(key), e).first;
    }
    it->second.lastUsed = _frame;
    return &it->second;
}

void Renderer::DrawText(const DrawItem& item, SDL_FRect* box) {
    if (item.fontPx < 1 || item.color.a <= 0) return;
    TextEntry* e = TextTexture(item);
    if (!e->texture) return;
    float w = static_cast<float>(e->width), h = static_cast<float>(e->height);
    float bw = std::fabs(item.size.x), bh = std::fabs(item.size.y);
    float x = item.align < 0   ? item.center.x - bw * 0.5f
              : item.align > 0 ? item.center.x + bw * 0.5f - w
                               : item.center.x - w * 0.5f;
    float y = item.verticalAlign < 0   ? item.center.y - bh * 0.5f
              : item.verticalAlign > 0 ? item.center.y + bh * 0.5f - h
                                       : item.center.y - h * 0.5f;
    if (box) {
        // Turned about the item's centre; a margin for the rotated copy's rounding.
        const bool turned = std::fabs(item.rotation) >= 1e-3f;
        const float rad = item.rotation * math::DEG2RAD, cs = std::cos(rad), sn = std::sin(rad);
        const float m = turned ? 3.0f : 0.0f;
        const SDL_FPoint corners[4] = {
            {x - m, y - m}, {x + w + m, y - m}, {x + w + m, y + h + m}, {x - m, y + h + m}};
        for (const SDL_FPoint& p : corners)
            Widen(box, turned ? Turn(item.center, p.x, p.y, cs, sn) : p);
        return;
    }
    SDL_SetTextureColorMod(e->texture, ToByte(item.color.r), ToByte(item.color.g), ToByte(item.color.b));
    SDL_SetTextureAlphaMod(e->texture, ToByte(item.color.a));
    SDL_FRect dst{x, y, w, h};
    if (std::fabs(item.rotation) < 1e-3f) {
        SDL_RenderCopyF(_target, e->texture, nullptr, &dst);
    } else {
        SDL_FPoint pivot{item.center.x - x, item.center.y - y};
        SDL_RenderCopyExF(_target, e->texture, nullptr, &dst, -item.rotation, &pivot, SDL_FLIP_NONE);
    }
    ++_stats.textDraws;
}

void Renderer::EvictTexts() {
    if (_texts.size() <= TEXT_CACHE_SOFT_LIMIT) return;
    // Above the hard limit only texts drawn in this frame stay. Otherwise at frame 500 texts last
    // used before frame 380 go, and in the first 120 frames the unsigned subtraction is avoided
    // and nothing goes.
    uint64_t keepFrom = _texts.size() > TEXT_CACHE_HARD_LIMIT ? _frame
                        : _frame > TEXT_IDLE_FRAMES           ? _frame - TEXT_IDLE_FRAMES
                                                              : 0;
    for (auto it = _texts.begin(); it != _texts.end();) {
        if (it->second.lastUsed < keepFrom) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = _texts.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine
