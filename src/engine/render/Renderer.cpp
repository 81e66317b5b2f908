#include "engine/render/Renderer.h"

#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/physics/Physics.h"
#include "engine/render/FontCache.h"
#include "engine/scene/Scene.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace engine {

namespace {
constexpr size_t TEXT_CACHE_SOFT_LIMIT = 256;  // above it, texts unused for a while go
constexpr size_t TEXT_CACHE_HARD_LIMIT = 1024; // above it, texts unused this frame go
constexpr uint64_t TEXT_IDLE_FRAMES = 120;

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
    for (SceneObject* a = o; a; a = a->parent()) {
        auto* rb = a->GetComponent<Rigidbody2D>();
        if (!rb) continue;
        if (rb->interpolate && rb->isActiveAndEnabled() && rb->body() &&
            rb->bodyType != BodyType::staticBody) {
            Vector3 bodyPos = a->transform.position();
            float delta = rb->drawRotation(alpha) - a->transform.rotation();
            Vector2 drawn = rb->drawPosition(alpha);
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
    h ^= std::hash<int>{}(k.px * 8 + (k.bold ? 4 : 0) + (k.align + 1)) + 0x9e3779b97f4a7c15ull + (h << 6) +
         (h >> 2);
    h ^= std::hash<int>{}(k.wrap) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

Renderer::Renderer(SDL_Renderer* target) : _target(target) {
    SDL_RendererInfo info{};
    _software = target && SDL_GetRendererInfo(target, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

Renderer::~Renderer() {
    for (auto& [key, e] : _texts)
        if (e.texture) SDL_DestroyTexture(e.texture);
    for (auto& [key, a] : _atlases)
        if (a.texture) SDL_DestroyTexture(a.texture);
}

Color Renderer::Collect(Scene& scene, DrawList& out, float alpha) {
    out.Clear();
    Color background = Color::Black();
    if (Camera* cam = Camera::FirstIn(scene)) {
        background = cam->background;
        const float upp = cam->unitsPerPixel();
        const Vector3 cp = cam->transform().position();
        const float halfW = Screen::width() * 0.5f, halfH = Screen::height() * 0.5f;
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
                if (!posed) {
                    pose = DrawPose(o, alpha);
                    scale = o->transform.lossyScale();
                    posed = true;
                }
                DrawItem item;
                item.center = toScreen(pose.position);
                item.rotation = pose.rotation;
                if (sprite) {
                    float minScale = std::min(std::fabs(scale.x), std::fabs(scale.y));
                    item.shape = sprite->shape;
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
                    item.text = label->text;
                    item.fontPx = label->fontSize * std::fabs(scale.y) / upp;
                    item.color = label->color;
                    item.bold = label->bold;
                    item.layer = label->sortingOrder;
                }
                out.Add(item);
            }
        }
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

void Renderer::Flush() {
    if (_batch.empty()) return;
    const auto& v = _batch.vertices();
    const auto& i = _batch.indices();
    int rc;
    if (_software) {
        // SDL's software renderer draws two consecutive triangles that share an edge
        // as one filled rectangle when one of them has an axis-aligned right angle,
        // whatever the fourth corner is (the fan of a diamond comes out as boxes). An
        // empty triangle far off the target between every two keeps them apart.
        const SDL_Vertex apart{{-1e5f, -1e5f}, {0, 0, 0, 0}, {0, 0}};
        _expanded.clear();
        _expanded.reserve(i.size() * 2);
        for (size_t k = 0; k + 2 < i.size(); k += 3) {
            for (size_t j = 0; j < 3; ++j)
                _expanded.push_back(v[static_cast<size_t>(i[k + j])]);
            _expanded.insert(_expanded.end(), 3, apart);
        }
        rc = SDL_RenderGeometry(_target, nullptr, _expanded.data(), static_cast<int>(_expanded.size()),
                                nullptr, 0);
    } else {
        rc = SDL_RenderGeometry(_target, nullptr, v.data(), static_cast<int>(v.size()), i.data(),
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
    _batch.Clear();
}

void Renderer::FlushText() {
    if (_textIndices.empty() || !_textAtlas) return;
    if (SDL_RenderGeometry(_target, _textAtlas->texture, _textVertices.data(),
                           static_cast<int>(_textVertices.size()), _textIndices.data(),
                           static_cast<int>(_textIndices.size())) != 0) {
        static bool logged = false;
        if (!logged) LogError(std::string("Drawing: texts could not be drawn: ") + SDL_GetError());
        logged = true;
    }
    ++_stats.geometryCalls;
    _stats.vertices += static_cast<int>(_textVertices.size());
    _stats.triangles += static_cast<int>(_textIndices.size() / 3);
    _textVertices.clear();
    _textIndices.clear();
}

Renderer::GlyphAtlas* Renderer::Atlas(int px, bool bold) {
    const int key = px * 2 + (bold ? 1 : 0);
    if (auto it = _atlases.find(key); it != _atlases.end()) return it->second.texture ? &it->second : nullptr;
    GlyphAtlas& a = _atlases[key]; // a font that cannot be had is remembered as such
    TTF_Font* font = FontCache::Instance().Font(px, bold);
    if (!font) return nullptr;
    const int cell = TTF_FontHeight(font);
    // One row of cells per 16 glyphs, each cell as wide as the widest glyph.
    SDL_Surface* glyphs[95] = {};
    int cellWidth = 1;
    for (int c = 0; c < 95; ++c) {
        const char text[2] = {static_cast<char>(' ' + c), 0};
        int minx, maxx, miny, maxy, advance;
        if (TTF_GlyphMetrics32(font, static_cast<Uint32>(' ' + c), &minx, &maxx, &miny, &maxy, &advance) == 0)
            a.glyphs[c].advance = advance;
        glyphs[c] = c == 0 ? nullptr : TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255});
        if (glyphs[c]) cellWidth = std::max(cellWidth, glyphs[c]->w);
    }
    const int columns = 16, rows = (95 + columns - 1) / columns;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, columns * (cellWidth + 2), rows * (cell + 2), 32,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (sheet) {
        SDL_FillRect(sheet, nullptr, 0);
        for (int c = 0; c < 95; ++c) {
            if (!glyphs[c]) continue;
            SDL_Rect dst{(c % columns) * (cellWidth + 2) + 1, (c / columns) * (cell + 2) + 1, glyphs[c]->w,
                         glyphs[c]->h};
            SDL_SetSurfaceBlendMode(glyphs[c], SDL_BLENDMODE_NONE);
            SDL_BlitSurface(glyphs[c], nullptr, sheet, &dst);
            a.glyphs[c].src = {static_cast<float>(dst.x), static_cast<float>(dst.y),
                               static_cast<float>(dst.w), static_cast<float>(dst.h)};
        }
        a.texture = SDL_CreateTextureFromSurface(_target, sheet);
        a.width = sheet->w;
        a.height = sheet->h;
        SDL_FreeSurface(sheet);
    }
    for (SDL_Surface* g : glyphs)
        if (g) SDL_FreeSurface(g);
    if (!a.texture) return nullptr;
    SDL_SetTextureBlendMode(a.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(a.texture, SDL_ScaleModeLinear);
    a.lineHeight = cell;
    a.boxHeight = std::max(cell, TTF_FontLineSkip(font));
    a.font = font;
    return &a;
}

// Glyph quads of a single-line ASCII text, placed as DrawText places a text texture.
bool Renderer::DrawAtlasText(const DrawItem& item) {
    if (item.wrap) return false;
    for (char ch : item.text)
        if (ch < ' ' || ch > '~') return false;
    const int px = FontCache::PixelSize(item.fontPx);
    if (px > ATLAS_MAX_PX) return false;
    GlyphAtlas* a = Atlas(px, item.bold);
    if (!a) return false;
    if (_textAtlas != a) {
        FlushText();
        _textAtlas = a;
    }
    auto* font = static_cast<TTF_Font*>(a->font);
    float width = 0;
    for (size_t i = 0; i < item.text.size(); ++i) {
        const Uint32 c = static_cast<Uint32>(item.text[i]);
        width += static_cast<float>(a->glyphs[c - ' '].advance);
        if (i + 1 < item.text.size())
            width += static_cast<float>(
                TTF_GetFontKerningSizeGlyphs32(font, c, static_cast<Uint32>(item.text[i + 1])));
    }
    const float h = static_cast<float>(a->boxHeight);
    const float bw = std::fabs(item.size.x), bh = std::fabs(item.size.y);
    const float x0 = item.align < 0   ? item.center.x - bw * 0.5f
                     : item.align > 0 ? item.center.x + bw * 0.5f - width
                                      : item.center.x - width * 0.5f;
    const float y0 = item.verticalAlign < 0   ? item.center.y - bh * 0.5f
                     : item.verticalAlign > 0 ? item.center.y + bh * 0.5f - h
                                              : item.center.y - h * 0.5f;
    const SDL_Color color{ToByte(item.color.r), ToByte(item.color.g), ToByte(item.color.b),
                          ToByte(item.color.a)};
    const float rad = item.rotation * math::DEG2RAD;
    const float cs = std::cos(rad), sn = std::sin(rad);
    const bool turned = std::fabs(item.rotation) >= 1e-3f;
    // Counter-clockwise on screen (y down) about the item's centre.
    auto place = [&](float x, float y) -> SDL_FPoint {
        if (!turned) return {x, y};
        const float dx = x - item.center.x, dy = y - item.center.y;
        return {item.center.x + dx * cs + dy * sn, item.center.y - dx * sn + dy * cs};
    };
    const float iw = 1.0f / static_cast<float>(a->width), ih = 1.0f / static_cast<float>(a->height);
    float pen = x0;
    for (size_t i = 0; i < item.text.size(); ++i) {
        const Uint32 c = static_cast<Uint32>(item.text[i]);
        const Glyph& g = a->glyphs[c - ' '];
        if (g.src.w > 0) {
            const int first = static_cast<int>(_textVertices.size());
            const float u0 = g.src.x * iw, v0 = g.src.y * ih, u1 = (g.src.x + g.src.w) * iw,
                        v1 = (g.src.y + g.src.h) * ih;
            _textVertices.push_back({place(pen, y0), color, {u0, v0}});
            _textVertices.push_back({place(pen + g.src.w, y0), color, {u1, v0}});
            _textVertices.push_back({place(pen + g.src.w, y0 + g.src.h), color, {u1, v1}});
            _textVertices.push_back({place(pen, y0 + g.src.h), color, {u0, v1}});
            _textIndices.insert(_textIndices.end(),
                                {first, first + 1, first + 2, first, first + 2, first + 3});
        }
        pen += static_cast<float>(g.advance);
        if (i + 1 < item.text.size())
            pen += static_cast<float>(
                TTF_GetFontKerningSizeGlyphs32(font, c, static_cast<Uint32>(item.text[i + 1])));
    }
    ++_stats.atlasTexts;
    return true;
}

void Renderer::SetClip(const Rect& clip) {
    if (clip == _clip) return;
    Flush();
    FlushText();
    _clip = clip;
    if (clip.width > 0 && clip.height > 0) {
        SDL_Rect r{static_cast<int>(std::floor(clip.x)), static_cast<int>(std::floor(clip.y)),
                   static_cast<int>(std::ceil(clip.x + clip.width) - std::floor(clip.x)),
                   static_cast<int>(std::ceil(clip.y + clip.height) - std::floor(clip.y))};
        SDL_RenderSetClipRect(_target, &r);
    } else {
        SDL_RenderSetClipRect(_target, nullptr);
    }
}

void Renderer::Draw(const DrawList& list, Color background) {
    _stats = {};
    _stats.items = static_cast<int>(list.items.size());
    ++_frame;
    _batch.Clear();
    SDL_GetRendererOutputSize(_target, &_targetW, &_targetH);
    _clip = Rect{-1, -1, -1, -1};
    SetClip(Rect{});
    SDL_SetRenderDrawBlendMode(_target, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_target, ToByte(background.r), ToByte(background.g), ToByte(background.b), 255);
    SDL_RenderClear(_target);
    SDL_SetRenderDrawBlendMode(_target, SDL_BLENDMODE_BLEND);

    for (const DrawItem& item : list.items) {
        // Shapes entirely off the target are skipped (beams glow past their box).
        if (item.text.empty()) {
            float reach =
                0.5f * std::hypot(item.size.x, item.size.y) * (item.shape == Shape::beam ? 2.0f : 1.0f) + 2;
            if (item.center.x + reach < 0 || item.center.y + reach < 0 || item.center.x - reach > _targetW ||
                item.center.y - reach > _targetH) {
                ++_stats.culledItems;
                continue;
            }
        }
        SetClip(item.clip);
        if (item.text.empty()) {
            FlushText();
            _batch.Add(item);
        } else if (item.fontPx >= 1 && item.color.a > 0) {
            Flush();
            if (!DrawAtlasText(item)) {
                FlushText();
                DrawText(item);
            }
        }
    }
    Flush();
    FlushText();
    SetClip(Rect{});
    EvictTexts();
    _stats.cachedTexts = static_cast<int>(_texts.size());
}

Renderer::TextEntry* Renderer::TextTexture(const DrawItem& item) {
    FontCache& fonts = FontCache::Instance();
    int px = FontCache::PixelSize(item.fontPx);
    int wrap = item.wrap ? static_cast<int>(std::fabs(item.size.x)) : 0;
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
        it = _texts.emplace(std::move(key), e).first;
    }
    it->second.lastUsed = _frame;
    return &it->second;
}

void Renderer::DrawText(const DrawItem& item) {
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
