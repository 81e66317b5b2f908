#include "engine/render/ShapeCache.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {

namespace {
// Far beyond any target: such shapes are drawn as they are.
constexpr float SNAP_LIMIT = 1e6f;

uint32_t PackColor(SDL_Color c) {
    return static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b) << 16 |
           static_cast<uint32_t>(c.a) << 24;
}
} // namespace

ShapeCache::ShapeCache(size_t entries, size_t words) : _maxEntries(entries), _maxWords(words) {}

bool ShapeCache::MakeKey(const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices,
                         int maxSide, bool placed) {
    return MakeAnyKey(vertices, indices, maxSide, placed, 0, 0);
}

bool ShapeCache::MakeTexturedKey(const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices,
                                 int texW, int texH, int maxSide) {
    if (texW < 1 || texH < 1) return false;
    return MakeAnyKey(vertices, indices, maxSide, false, texW, texH);
}

bool ShapeCache::MakeAnyKey(const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices,
                            int maxSide, bool placed, int texW, int texH) {
    _key.clear();
    _vertices = 0;
    _stride = texW > 0 ? 3 : 2;
    const size_t n = indices.size() / 3 * 3;
    if (n == 0) return false;
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    // The renderer truncates each coordinate towards zero (no rounding, no floor).
    for (size_t k = 0; k < n; ++k) {
        const SDL_FPoint p = vertices[static_cast<size_t>(indices[k])].position;
        if (!(std::fabs(p.x) < SNAP_LIMIT && std::fabs(p.y) < SNAP_LIMIT)) return false;
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    // A pixel is filled when its centre is inside: the last row and column of the
    // bounds can hold centres too.
    const int w = maxX - minX + 1, h = maxY - minY + 1;
    if (w > std::min(maxSide, 0xFFFF) || h > std::min(maxSide, 0xFFFF)) return false;
    _x = minX;
    _y = minY;
    _w = w;
    _h = h;
    uint64_t hash = 0xcbf29ce484222325ull ^ static_cast<uint64_t>(n);
    for (size_t k = 0; k < n; ++k) {
        const SDL_Vertex& v = vertices[static_cast<size_t>(indices[k])];
        const uint32_t at = static_cast<uint32_t>(static_cast<int>(v.position.x) - minX) |
                            static_cast<uint32_t>(static_cast<int>(v.position.y) - minY) << 16;
        const uint32_t color = PackColor(v.color);
        _key.push_back(at);
        _key.push_back(color);
        hash = (hash ^ at) * 0x100000001b3ull;
        hash = (hash ^ color) * 0x100000001b3ull;
        if (texW > 0) {
            // The texture point as the renderer takes it: truncated, in texels.
            const float u = v.tex_coord.x * static_cast<float>(texW),
                        t = v.tex_coord.y * static_cast<float>(texH);
            if (!(u >= 0 && u < 65536.0f && t >= 0 && t < 65536.0f)) {
                _key.clear();
                return false;
            }
            const uint32_t src =
                static_cast<uint32_t>(static_cast<int>(u)) | static_cast<uint32_t>(static_cast<int>(t)) << 16;
            _key.push_back(src);
            hash = (hash ^ src) * 0x100000001b3ull;
        }
    }
    _vertices = n;
    if (placed) {
        for (const int v : {minX, minY}) {
            _key.push_back(static_cast<uint32_t>(v));
            hash = (hash ^ static_cast<uint32_t>(v)) * 0x100000001b3ull;
        }
    }
    _hash = hash ^ (hash >> 29);
    return true;
}

namespace {
struct Point {
    int64_t x, y;
};
int64_t Cross(Point a, Point b, Point c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}
// a / b rounded down and up, for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
int64_t CeilDiv(int64_t a, int64_t b) {
    return -FloorDiv(-a, b);
}
// Whether the edge a-b takes the pixels on it (the top-left rule).
bool TopLeft(Point a, Point b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}
} // namespace

// Calls pixel(t, x, y, w) for every pixel the renderer fills for triangle t (in key
// order) of the last key with its corner at (offX, offY), inside a w x h area; w holds
// the pixel centre's three edge values (the weights of the vertices opposite, their sum
// the triangle's doubled area). Stops when pixel returns false; false then.
template <class F> bool ShapeCache::Walk(int offX, int offY, int width, int height, F&& pixel) const {
    // Vertices and pixel centres in half pixels, as the renderer takes them.
    auto vertex = [&](size_t i) {
        const uint32_t at = _key[_stride * i];
        return Point{(static_cast<int64_t>(at & 0xFFFFu) + offX) * 2,
                     (static_cast<int64_t>(at >> 16) + offY) * 2};
    };
    for (size_t t = 0; t + 2 < _vertices; t += 3) {
        const Point d0 = vertex(t), d1 = vertex(t + 1), d2 = vertex(t + 2);
        const int64_t area = Cross(d0, d1, d2);
        if (area == 0) continue;
        const bool clockwise = area > 0;
        const int64_t sign = clockwise ? 1 : -1;
        const Point edges[3][2] = {{d1, d2}, {d2, d0}, {d0, d1}};
        int64_t bias[3], k[3];
        for (int e = 0; e < 3; ++e) {
            bias[e] = TopLeft(edges[e][0], edges[e][1], clockwise) ? 0 : -1;
            k[e] = -sign * 2 * (edges[e][1].y - edges[e][0].y);
        }
        const int64_t x0 = std::max<int64_t>(std::min({d0.x, d1.x, d2.x}) / 2, 0),
                      x1 = std::min<int64_t>(std::max({d0.x, d1.x, d2.x}) / 2, width);
        const int64_t y0 = std::max<int64_t>(std::min({d0.y, d1.y, d2.y}) / 2, 0),
                      y1 = std::min<int64_t>(std::max({d0.y, d1.y, d2.y}) / 2, height);
        for (int64_t y = y0; y < y1; ++y) {
            // Each edge's value is linear along the row: c + k * x at the centre of pixel
            // x; the pixel is inside where all three (with the top-left bias) are >= 0,
            // which bounds the run of pixels inside.
            int64_t c[3];
            int64_t lo = x0, hi = x1 - 1;
            for (int e = 0; e < 3; ++e) {
                const Point a = edges[e][0], b = edges[e][1];
                c[e] = sign * ((b.x - a.x) * (2 * y + 1 - a.y) - (b.y - a.y) * (1 - a.x));
                const int64_t cb = c[e] + bias[e];
                if (k[e] == 0) {
                    if (cb < 0) hi = lo - 1;
                } else if (k[e] > 0) {
                    lo = std::max(lo, CeilDiv(-cb, k[e]));
                } else {
                    hi = std::min(hi, FloorDiv(cb, -k[e]));
                }
            }
            for (int64_t x = lo; x <= hi; ++x) {
                const int64_t w[3] = {c[0] + k[0] * x, c[1] + k[1] * x, c[2] + k[2] * x};
                if (!pixel(t, static_cast<int>(x), static_cast<int>(y), w, std::abs(area))) return false;
            }
        }
    }
    return true;
}

bool ShapeCache::Overlaps() {
    if (_vertices == 0) return false;
    _covered.assign(static_cast<size_t>(_w) * static_cast<size_t>(_h), 0);
    return !Walk(0, 0, _w, _h, [&](size_t, int x, int y, const int64_t*, int64_t) {
        uint8_t& covered =
            _covered[static_cast<size_t>(y) * static_cast<size_t>(_w) + static_cast<size_t>(x)];
        if (covered) return false;
        covered = 1;
        return true;
    });
}

void ShapeCache::Paint(std::vector<uint32_t>& out, int width, int height, int offX, int offY) const {
    out.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    if (_vertices == 0) return;
    Walk(offX, offY, width, height, [&](size_t t, int x, int y, const int64_t* w, int64_t area) {
        const uint32_t c0 = _key[_stride * t + 1], c1 = _key[_stride * (t + 1) + 1],
                       c2 = _key[_stride * (t + 2) + 1];
        uint32_t argb;
        auto channel = [&](int shift) {
            const int64_t v = (w[0] * ((c0 >> shift) & 0xFF) + w[1] * ((c1 >> shift) & 0xFF) +
                               w[2] * ((c2 >> shift) & 0xFF)) /
                              area;
            return static_cast<uint32_t>(v) & 0xFFu;
        };
        // Packed r | g << 8 | b << 16 | a << 24; out in ARGB8888.
        if (c0 == c1 && c1 == c2)
            argb = (c0 >> 24) << 24 | (c0 & 0xFF) << 16 | ((c0 >> 8) & 0xFF) << 8 | ((c0 >> 16) & 0xFF);
        else
            argb = channel(24) << 24 | channel(0) << 16 | channel(8) << 8 | channel(16);
        out[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = argb;
        return true;
    });
}

bool ShapeCache::PaintTextured(std::vector<uint32_t>& mod, std::vector<uint32_t>& add, const uint32_t* texels,
                               const SDL_Rect& area) {
    const size_t size = static_cast<size_t>(_w) * static_cast<size_t>(_h);
    mod.assign(size, 0xFFFFFFFFu); // keeps the target as it is
    add.assign(size, 0xFF000000u); // adds nothing
    if (_vertices == 0 || _stride != 3) return false;
    _covered.assign(size, 0);
    // Each triangle's texture points, its largest column and row taken one texel in (the
    // renderer interpolates up to them included).
    int64_t sx[3] = {}, sy[3] = {};
    size_t current = SIZE_MAX;
    auto texturePoints = [&](size_t t) {
        for (int j = 0; j < 3; ++j) {
            const uint32_t src = _key[_stride * (t + static_cast<size_t>(j)) + 2];
            sx[j] = src & 0xFFFFu;
            sy[j] = src >> 16;
        }
        const int64_t maxX = std::max({sx[0], sx[1], sx[2]}), maxY = std::max({sy[0], sy[1], sy[2]});
        const bool wide = maxX > std::min({sx[0], sx[1], sx[2]}),
                   tall = maxY > std::min({sy[0], sy[1], sy[2]});
        for (int j = 0; j < 3; ++j) {
            if (wide && sx[j] == maxX) --sx[j];
            if (tall && sy[j] == maxY) --sy[j];
        }
    };
    return Walk(0, 0, _w, _h, [&](size_t t, int x, int y, const int64_t* w, int64_t a) {
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(_w) + static_cast<size_t>(x);
        if (_covered[at]) return false;
        _covered[at] = 1;
        if (t != current) {
            texturePoints(t);
            current = t;
        }
        // The texel, as the renderer picks it (its products of texel and area in 32 bits).
        const int64_t u = (w[0] * (sx[0] - sx[2]) + w[1] * (sx[1] - sx[2]) +
                           static_cast<int64_t>(static_cast<int32_t>(sx[2] * a))) /
                          a;
        const int64_t v = (w[0] * (sy[0] - sy[2]) + w[1] * (sy[1] - sy[2]) +
                           static_cast<int64_t>(static_cast<int32_t>(sy[2] * a))) /
                          a;
        if (u < area.x || v < area.y || u >= area.x + area.w || v >= area.y + area.h) return false;
        const uint32_t texel = texels[static_cast<size_t>(v - area.y) * static_cast<size_t>(area.w) +
                                      static_cast<size_t>(u - area.x)];
        const uint32_t c0 = _key[_stride * t + 1], c1 = _key[_stride * (t + 1) + 1],
                       c2 = _key[_stride * (t + 2) + 1];
        // The colour at the pixel (packed r | g << 8 | b << 16 | a << 24).
        auto channel = [&](int shift) {
            return static_cast<uint32_t>((w[0] * ((c0 >> shift) & 0xFF) + w[1] * ((c1 >> shift) & 0xFF) +
                                          w[2] * ((c2 >> shift) & 0xFF)) /
                                         a);
        };
        // Texel times colour, then times its alpha (SDL's blend keeps straight colours).
        const uint32_t alpha = (texel >> 24) * channel(24) / 255;
        uint32_t r = ((texel >> 16) & 0xFF) * channel(0) / 255, g = ((texel >> 8) & 0xFF) * channel(8) / 255,
                 b = (texel & 0xFF) * channel(16) / 255;
        if (alpha < 255) {
            r = r * alpha / 255;
            g = g * alpha / 255;
            b = b * alpha / 255;
        }
        const uint32_t keep = 255 - alpha;
        mod[at] = 0xFF000000u | keep << 16 | keep << 8 | keep;
        add[at] = 0xFF000000u | r << 16 | g << 8 | b;
        return true;
    });
}

int ShapeCache::Find() const {
    if (_key.empty() || _index.empty()) return -1;
    for (size_t s = Slot(_hash);; s = (s + 1) & (_index.size() - 1)) {
        const int32_t e = _index[s];
        if (e == 0) return -1;
        const Entry& entry = _entries[static_cast<size_t>(e - 1)];
        if (entry.hash == _hash && entry.length == _key.size() &&
            std::equal(_key.begin(), _key.end(), _words.begin() + entry.offset))
            return e - 1;
    }
}

int ShapeCache::Add(const SDL_Rect& place) {
    if (!HasRoom()) return -1;
    if (_index.empty()) { // the storage, made at the first picture and kept
        _entries.reserve(_maxEntries);
        _words.reserve(_maxWords);
        size_t slots = 16;
        while (slots < _maxEntries * 2)
            slots *= 2;
        _index.assign(slots, 0);
    }
    _entries.push_back(
        {_hash, static_cast<uint32_t>(_words.size()), static_cast<uint32_t>(_key.size()), place});
    _words.insert(_words.end(), _key.begin(), _key.end());
    size_t s = Slot(_hash);
    while (_index[s] != 0)
        s = (s + 1) & (_index.size() - 1);
    _index[s] = static_cast<int32_t>(_entries.size());
    return static_cast<int>(_entries.size()) - 1;
}

void ShapeCache::Clear() {
    _entries.clear();
    _words.clear();
    std::fill(_index.begin(), _index.end(), 0);
}

} // namespace engine
