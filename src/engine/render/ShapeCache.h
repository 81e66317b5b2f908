#pragma once
// Pictures of plain shapes already drawn, found again by the exact triangles SDL's
// software renderer would fill for them: each vertex snapped to its whole pixel (as
// that renderer snaps them) relative to the shape's snapped corner, with its colour, in
// drawing order. Two shapes with the same key fill the same pixels with the same
// colours, shifted by whole pixels, so a shape drawn once can be copied where the next
// one with that key goes. Fixed storage: finding and adding allocate nothing once made.
#include <SDL2/SDL_rect.h>
#include <SDL2/SDL_render.h>

#include <cstdint>
#include <vector>

namespace engine {

class ShapeCache {
  public:
    // `entries` pictures holding up to `words` key words in all (the storage is made
    // when the first picture is added).
    ShapeCache(size_t entries, size_t words);

    // The key of a batch's triangles (indices in threes), snapped as the software
    // renderer snaps vertices. False when the batch is empty or its snapped bounds are
    // wider or taller than `maxSide` (then it is drawn as it is). `placed`: the key
    // holds where the bounds are too (for pictures cut to the target).
    bool MakeKey(const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices, int maxSide,
                 bool placed = false);
    // Of the last key: where its snapped bounds start on the target, and their size in
    // pixels (the picture's size; every filled pixel lies inside).
    int keyX() const { return _x; }
    int keyY() const { return _y; }
    int keyW() const { return _w; }
    int keyH() const { return _h; }
    // The number of the last key's vertices (three a triangle).
    size_t keyVertices() const { return _vertices; }

    // The key of textured triangles as the software renderer takes them: each vertex
    // snapped as MakeKey snaps it, with its colour and its texture point in whole texels
    // of a texW x texH texture (truncated, as that renderer truncates them). False as
    // MakeKey, and when a texture point is outside 0..0xFFFF.
    bool MakeTexturedKey(const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices, int texW,
                         int texH, int maxSide);
    // The last textured key's triangles as the software renderer blends them (texel
    // times the interpolated colour, alpha-blended) over any target, split in two
    // pictures of keyW() x keyH() (ARGB8888) that give the same pixels when `mod` is
    // copied with the MOD blend mode and then `add` with the ADD blend mode: `mod`
    // holds 255 - alpha, `add` the colour times alpha (SDL's rounding). `texels` holds
    // the texture's pixels (ARGB8888) inside `area`, row by row. False (pictures
    // unusable) when a texture point falls outside `area` or a pixel is filled twice.
    bool PaintTextured(std::vector<uint32_t>& mod, std::vector<uint32_t>& add, const uint32_t* texels,
                       const SDL_Rect& area);

    // Whether a pixel is filled by two of the last key's triangles, as the software
    // renderer fills them (pixel centres, its top-left rule). Such a pixel is blended
    // twice when the triangles are filled one by one, which one copy cannot give: a
    // shape like that (a concave corner's soft edge folds over the fill) is filled as
    // it is.
    bool Overlaps();
    // The last key's triangles filled as the software renderer fills them unblended into
    // an ARGB8888 surface (its colour interpolation too): `out` becomes a width x height
    // picture, transparent black where nothing is filled, with the bounds' corner at
    // (offX, offY).
    void Paint(std::vector<uint32_t>& out, int width, int height, int offX, int offY) const;

    // The picture of the last key (its number), or -1.
    int Find() const;
    // Remembers the last key's picture at `place`; its number, or -1 when the storage
    // is full.
    int Add(const SDL_Rect& place);
    const SDL_Rect& place(int picture) const { return _entries[static_cast<size_t>(picture)].place; }
    // Whether the last key can be added.
    bool HasRoom() const {
        return !_key.empty() && _entries.size() < _maxEntries && _words.size() + _key.size() <= _maxWords;
    }
    // Forgets every picture (their places are free again).
    void Clear();
    size_t size() const { return _entries.size(); }
    uint64_t keyHash() const { return _hash; }

  private:
    bool MakeAnyKey(const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices, int maxSide,
                    bool placed, int texW, int texH);
    struct Entry {
        uint64_t hash;
        uint32_t offset, length; // in _words
        SDL_Rect place;
    };
    template <class F> bool Walk(int offX, int offY, int width, int height, F&& pixel) const;
    size_t Slot(uint64_t hash) const { return static_cast<size_t>(hash) & (_index.size() - 1); }

    std::vector<Entry> _entries;
    std::vector<uint32_t> _words; // every entry's key, one after another
    std::vector<int32_t> _index;  // open addressing: entry + 1, 0 empty
    size_t _maxEntries, _maxWords;
    std::vector<uint32_t> _key;    // the last key
    std::vector<uint8_t> _covered; // Overlaps' scratch
    uint64_t _hash = 0;
    size_t _vertices = 0;
    size_t _stride = 2; // key words a vertex: place and colour (and texture point)
    int _x = 0, _y = 0, _w = 0, _h = 0;
};

} // namespace engine
