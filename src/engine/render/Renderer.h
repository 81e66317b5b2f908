#pragma once
// Draws one frame onto an SDL renderer (a window's or a software one on a surface):
// the world's sprites and texts through the main camera, then every registered
// DrawSource on top. Shapes are batched into as few SDL_RenderGeometry calls as the
// text draws between them allow. Main thread only.
#include "engine/render/Render.h"
#include "engine/render/ShapeBatch.h"
#include "engine/render/ShapeCache.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include <SDL2/SDL_rect.h>
#include <SDL2/SDL_render.h>

#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Scene;

// Counters of the last drawn frame.
struct RenderStats {
    int items = 0;         // collected items
    int culledItems = 0;   // items entirely off the target, skipped
    int geometryCalls = 0; // SDL_RenderGeometry calls
    int textDraws = 0;     // texts copied from their own texture (multi-line, wrapped, non-ASCII)
    int atlasTexts = 0;    // texts drawn from the sprite sheet's glyphs, batched into geometry calls
    int atlasShapes = 0;   // circles and rings drawn from the sprite sheet
    int vertices = 0;
    int triangles = 0;
    int cachedTexts = 0;       // text textures held after the frame
    int layerItems = 0;        // leading items copied from the cached layer instead of drawn
    int cachedShapes = 0;      // plain shapes copied from their picture in the shape atlas
    int shapesMade = 0;        // of them, pictures painted this frame
    bool layerRedrawn = false; // the cached layer was drawn anew this frame
    bool coverUsed = false;    // the frame is the cover with regions drawn over it
    int coverRects = 0;        // the regions
    int coverItems = 0;        // items the cover holds
    int coverSettled = 0;      // items painted into the cover this frame
    bool coverRedrawn = false; // the cover was drawn anew this frame
};

class Renderer {
  public:
    // Draws onto `target`, which the caller owns and keeps alive longer than this object.
    explicit Renderer(SDL_Renderer* target);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The frame's items in drawing order: world sprites and texts of active objects
    // through Camera::main() (stably sorted by sortingOrder; none without a camera),
    // then every DrawSource's items (stably sorted by layer). Bodies that interpolate
    // are placed at their pose `physicsAlpha` of a step past the last one. Returns the
    // camera's background colour (black without a camera).
    static Color Collect(Scene& scene, DrawList& out, float physicsAlpha);

    // Clears the target to `background` and draws the items in list order.
    void Draw(const DrawList& list, Color background);
    // Collect and Draw; bodies are drawn `physicsAlpha` of a step past their last pose.
    void DrawScene(Scene& scene, float physicsAlpha);

    const RenderStats& lastFrameStats() const { return _stats; }
    // The cached layer of unchanged leading items (on by default; only the software
    // renderer uses it). Off: every item is drawn every frame, to compare with.
    void setLayerCache(bool on) { _layerCache = on; }
    // Plain shapes drawn once into an atlas and copied from it while they stay the
    // same (on by default; only the software renderer uses it). Off: their triangles
    // are filled every frame, to compare with.
    void setShapeCache(bool on) { _shapeCacheOn = on; }
    SDL_Renderer* target() const { return _target; }

  private:
    struct TextEntry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
    };
    struct TextKeyView {
        std::string_view text;
        int px;
        bool bold;
        int align;
        int wrap;
        bool operator==(const TextKeyView&) const = default;
    };
    struct TextKey {
        std::string text;
        int px;
        bool bold;
        int align;
        int wrap;
        TextKeyView view() const { return {text, px, bold, align, wrap}; }
    };
    // Looked up by view: finding a cached text copies nothing.
    struct TextKeyHash {
        using is_transparent = void;
        size_t operator()(const TextKeyView& k) const;
        size_t operator()(const TextKey& k) const { return (*this)(k.view()); }
    };
    struct TextKeyEqual {
        using is_transparent = void;
        template <class A, class B> bool operator()(const A& a, const B& b) const {
            return View(a) == View(b);
        }
        static TextKeyView View(const TextKeyView& k) { return k; }
        static TextKeyView View(const TextKey& k) { return k.view(); }
    };

    // One sheet (texture) holds the glyphs of every font size in use and the discs and
    // rings of every size in use, drawn once with smooth edges: single-line ASCII text
    // (brick numbers, labels), whole circles and rings are quads from it, and every
    // other shape's triangles take one white texel of it, so that a frame is drawn in
    // as few geometry calls as clip changes and texts too big for the sheet allow (on
    // the software renderer plain shapes stay untextured, which it fills faster, and a
    // switch between them and the sheet's quads starts a new call). (Shapes as triangles would
    // show their polygon on renderers that snap vertices to whole pixels, as SDL's software one does.)
    struct Glyph {
        SDL_FRect src{}; // in the sheet; zero size for a blank glyph
        int advance = 0;
        bool made = false; // put on the sheet (at its first use)
    };
    static constexpr int GLYPHS = 95 + 96;
    struct GlyphSet {
        bool ok = false;
        int boxHeight = 0;    // height of a one-line text box
        Glyph glyphs[GLYPHS]; // ' ' .. '~', then U+00A0 .. U+00FF
        void* font = nullptr; // TTF_Font, for kerning
    };
    struct Sheet {
        SDL_Texture* texture = nullptr;
        int size = 0;
        int x = 0, y = 0, shelf = 0; // the shelf being filled
        bool failed = false;
        bool full = false; // a place was refused: emptied before the next frame
    };
    static constexpr int SHEET_SIZE = 2048;
    static constexpr int SHEET_MAX_PX = 128;   // larger text keeps its own texture
    static constexpr int SHEET_MAX_DISC = 256; // larger circles stay triangles

    // The leading items that have not changed for a few frames (with the background and
    // the target's size) are drawn once into a texture that later frames copy (software
    // renderer only, where drawing them costs far more than a copy). Returns how many
    // items the target already shows when the layer was used, else 0 (nothing drawn).
    size_t DrawLayer(const DrawList& list, Color background, size_t prefix);
    size_t StablePrefix(const DrawList& list, Color background);
    void Realign(size_t from, size_t to, size_t first, size_t kept);
    void Begin(Color background);
    void DrawRange(const DrawList& list, size_t from, size_t to, const std::vector<uint8_t>* use = nullptr);
    void DrawItemNow(const DrawItem& item);
    // The cover: see Cover below. True when the frame was drawn with it.
    bool DrawOverCover(const DrawList& list, Color background);
    void BuildCover(const DrawList& list, Color background);
    void ItemBounds(const DrawItem& item, SDL_Rect& out, bool& exact);
    void FrameBounds(const DrawList& list);
    bool MergeRegions(std::vector<SDL_Rect>& rects, size_t count, const std::vector<SDL_Rect>& bounds,
                      const std::vector<uint8_t>& exact, const std::vector<uint8_t>* use);
    void DrawRegions(const std::vector<SDL_Rect>& rects, const DrawItem* items, size_t count,
                     const std::vector<SDL_Rect>& bounds, const std::vector<uint8_t>* use, Color background);
    void SetRegion(const SDL_Rect* region);
    void Flush();
    void Send(ShapeBatch& batch, SDL_Texture* texture);
    bool EnsureSheet();
    void ClearSheet();
    void ResetSheetIfFull();
    bool MakeGlyph(GlyphSet& set, int index);
    bool Place(int w, int h, SDL_Rect& out);
    GlyphSet* Glyphs(int px, bool bold);
    const SDL_FRect* Disc(int diameter, int thickness);
    // With `box`, nothing is drawn: the corners' bounds are widened to hold the item's.
    // `unscaled`: its glyphs are copied at their own size, upright.
    bool DrawSheetText(const DrawItem& item, SDL_FRect* box = nullptr, bool* unscaled = nullptr);
    bool DrawSheetShape(const DrawItem& item, SDL_FRect* box = nullptr);
    void SheetQuad(const SDL_FRect& src, SDL_FPoint corners[4], const SDL_Color colors[4]);
    void SetClip(const Rect& clip);
    bool EnsureShapeAtlas();
    void ResetShapeAtlasIfFull();
    void EmptyShapeAtlas();
    bool FitShape(int w, int h);
    bool DrawCachedShape(const DrawItem& item);
    int MakeShapePicture();
    bool DrawCachedQuad(const SDL_FRect& src, SDL_FPoint corners[4], const SDL_Color colors[4], int disc);
    int MakeQuadPicture();
    void EmptyQuadAtlas();
    int MakeBigPicture(const SDL_Rect& visible);
    void DrawPicture(SDL_Texture* texture, const SDL_Rect& place, int x, int y);
    void RestoreTargetState();
    void DrawText(const DrawItem& item, SDL_FRect* box = nullptr);
    TextEntry* TextTexture(const DrawItem& item);
    void EvictTexts();

    SDL_Renderer* _target;
    bool _software = false;
    std::vector<SDL_Vertex> _expanded;
    ShapeBatch _batch;
    ShapeBatch _sheetBatch; // quads from the sheet, when plain shapes are drawn untextured
    bool _unified = true;   // plain shapes drawn with the sheet's white texel: one batch
    RenderStats _stats;
    Rect _clip{};
    int _targetW = 0, _targetH = 0;
    bool _inColumn = false; // drawing into the screen's column of a wider display
    uint64_t _frame = 0;
    std::unordered_map<TextKey, TextEntry, TextKeyHash, TextKeyEqual> _texts;
    Sheet _sheet;
    std::unordered_map<int, GlyphSet> _glyphSets;               // by px * 2 + bold
    std::unordered_map<int, SDL_FRect> _discs;                  // by diameter * 4096 + ring thickness
    std::vector<uint32_t> _pixels;                              // a disc being drawn
    std::unordered_map<int, std::vector<uint32_t>> _discTexels; // the discs' pixels (software renderer)
    DrawList _list;
    // The cached layer: the frame after the clear and its first `count` items.
    struct Layer {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        size_t count = 0; // items it holds; 0: not in use
    };
    Layer _layer;
    // Per item of the list (by place): frames it has stayed the same (up to 255), and
    // the pixels it can touch (ItemBounds) with the frame they were found in.
    std::vector<uint8_t> _age;
    std::vector<SDL_Rect> _bounds;
    std::vector<uint8_t> _boundsExact;
    std::vector<uint64_t> _boundsAt;
    size_t _steadyFrames = 0; // frames the list has kept its length, background and target
    // The cover: the frame with every item that stays the same (the background, walls,
    // bricks at rest, an overlay and the screens over it) drawn once, and the items that
    // move or change left out. A frame copies it and draws, inside the regions those
    // items touch (and those items held at another state), the background and every item
    // that touches the region, clipped to it: the same pixels as the whole frame drawn
    // (software renderer only; the list keeps its length). An item that changed and
    // then stays the same for a few frames is painted into it, region by region.
    struct Cover {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        bool valid = false;
        size_t count = 0; // the list's length it was drawn for
        Color background{};
        std::vector<DrawItem> items;  // as it holds them
        std::vector<uint8_t> held;    // whether it holds item k
        std::vector<SDL_Rect> bounds; // of the items as it holds them
        std::vector<uint8_t> exact;
        size_t heldCount = 0;
    };
    Cover _cover;
    std::vector<SDL_Rect> _regions, _settleRegions;
    std::vector<SDL_Rect> _coverGhosts; // where the cover shows items that went
    std::vector<uint32_t> _loose;       // items whose pixels change when clipped (MergeRegions)
    SDL_Rect _region{0, 0, 0, 0};       // the region drawn in (zero size: none)
    // On the software renderer every blended triangle is filled through a temporary
    // surface of its bounds (allocated, cleared, blended and freed), so a rounded box
    // costs dozens of them. Its picture is painted instead once (ShapeCache::Paint)
    // into this atlas, with the straight colours such a surface gets; the frames copy
    // it with the same blending, which gives the same pixels. Emptied when full.
    struct ShapeAtlas {
        SDL_Texture* texture = nullptr;
        int x = 0, y = 0, shelf = 0; // the shelf being filled
        bool failed = false;
        bool full = false; // pictures were refused: emptied before the next frame
        bool emptiedThisFrame = false;
    };
    static constexpr int SHAPE_ATLAS_SIZE = 2048;
    static constexpr int SHAPE_MAX_SIDE = 1024; // larger shapes: pictures of their own
    ShapeAtlas _shapeAtlas;
    ShapeCache _shapes{8192, size_t{1} << 21};
    // Shapes larger than an atlas place (a dimming overlay, a long wall): each picture
    // in a texture of its own, cut to the target, found by its triangles and place.
    static constexpr int BIG_PICTURES = 16;
    ShapeCache _bigShapes{BIG_PICTURES, size_t{1} << 16};
    std::vector<SDL_Texture*> _bigTextures; // by picture number
    std::vector<SDL_Point> _bigSizes;
    int _bigW = 0, _bigH = 0; // the target they were cut to
    bool _bigFull = false;
    // Big shapes get a picture when seen the frame before too (one that changes every
    // frame, a fade, is filled as it is): the keys seen last frame and this one.
    std::vector<uint64_t> _bigSeen, _bigSeenNow;
    // Gradient quads from the sheet (balls): each a pair of pictures in the atlas, found
    // by their textured triangles (DrawCachedQuad).
    static constexpr int QUAD_MAX_SIDE = 300;
    static constexpr int QUAD_ATLAS_SIZE = 1024;
    struct QuadAtlas {
        SDL_Texture* mod = nullptr; // 255 - alpha, copied with the MOD blend mode
        SDL_Texture* add = nullptr; // colour times alpha, copied with the ADD blend mode
        int x = 0, y = 0, shelf = 0;
        bool failed = false;
        bool full = false;
        bool emptiedThisFrame = false;
    };
    QuadAtlas _quadAtlas;
    ShapeCache _quads{2048, size_t{1} << 17};
    ShapeBatch _one;                 // the shape being looked up
    std::vector<uint32_t> _picture;  // a picture being painted
    std::vector<uint32_t> _picture2; // its second part (quads)
    bool _shapeCacheOn = true;
    bool _layerCache = true;
    std::vector<DrawItem> _previous; // last frame's items, to find the unchanged ones
    size_t _previousCount = 0;
    Color _previousBackground{};
    int _previousW = 0, _previousH = 0;
    bool _previousInColumn = false;
    Rect _previousColumn{};
    size_t _lastPrefix = 0;
};

} // namespace engine
