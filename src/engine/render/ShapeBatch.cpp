/*
 * Turns one drawing item at a time into coloured triangles with soft edges, appended to a shared
 * vertex and index list that grows until it is cleared. Add builds an outline in local pixels,
 * with y up and the item's centre at the origin; Fan fills it and Feather puts a fading strip
 * around it, while rings and beams lay out their own strips. Mirroring, rotation and the flip to
 * screen coordinates happen as each vertex is emitted, so the geometry code can ignore them. The
 * outline vectors are scratch space reused between items, and the arc cache is shared without a
 * lock, so calls must not overlap.
 */
#include "engine/render/ShapeBatch.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace engine {

namespace {
constexpr float ARC_TOLERANCE = 0.35f; // pixels a chord may stray from its arc
constexpr float STAR_INNER = 0.45f;    // inner radius of a star over its outer radius
// Longest offset of a feather corner, in multiples of FEATHER. Without it a very sharp corner
// would grow a long spike.
constexpr float MAX_MITER = 2.5f;

// Segments for a full turn of a circle of radius r (pixels).
int CircleSegments(float r) {
    // Besides giving tiny circles a minimum, this keeps the acos argument below within its domain,
    // which a radius under half the tolerance would leave.
    if (r <= ARC_TOLERANCE * 2) return 8;
    float step = std::acos(1.0f - ARC_TOLERANCE / r);
    // For r = 50 the step is acos(0.993), about 0.118 radians, which gives 54 segments.
    return std::clamp(static_cast<int>(std::ceil(2 * math::PI / step)), 8, 160);
}

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(math::Clamp01(v) * 255.0f));
}

// Shoelace sum: positive when the points run counterclockwise with y up, negative when clockwise.
// Fan relies on the sign to orient its outline.
float SignedArea(const std::vector<Vector2>& p) {
    float a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        const Vector2& u = p[i];
        const Vector2& v = p[(i + 1) % n];
        a += u.x * v.y - v.x * u.y;
    }
    return a * 0.5f;
}

// Compacts in place, dropping points within 0.001 pixel of the last one kept (the limit is on the
// squared distance). A zero-length edge has no direction from which Feather could take a normal.
void DropDuplicates(std::vector<Vector2>& p) {
    size_t w = 0;
    for (size_t i = 0; i < p.size(); ++i)
        if (w == 0 || (p[i] - p[w - 1]).SqrMagnitude() > 1e-6f) p[w++] = p[i];
    p.resize(w);
    // The outline is closed implicitly, so a last point that repeats the first is a duplicate too.
    while (p.size() > 1 && (p.front() - p.back()).SqrMagnitude() <= 1e-6f)
        p.pop_back();
}

// Keeps the part of a convex polygon with x <= limit (into `out`).
void ClipRight(const std::vector<Vector2>& poly, float limit, std::vector<Vector2>& out) {
    out.clear();
    for (size_t i = 0, n = poly.size(); i < n; ++i) {
        Vector2 a = poly[i], b = poly[(i + 1) % n];
        bool ina = a.x <= limit, inb = b.x <= limit;
        if (ina) out.push_back(a);
        if (ina != inb) {
            // The two ends lie on different sides here, so the divisor is not zero. An edge from x
            // = -10 to 10 with limit 5 gives t = 0.75.
            float t = (limit - a.x) / (b.x - a.x);
            out.push_back({limit, a.y + (b.y - a.y) * t});
        }
    }
}

// Points of the unit arc from `from` to `to` (radians) in `segments` steps. Whole
// turns and quarter turns, the arcs of circles, rings and rounded corners, are made
// once per size and kept; other sweeps (partial fills) are computed each time.
struct ArcKey {
    // Angles are compared exactly, so an arc is found again when its caller computes them in the
    // same way each time.
    float from, to;
    int segments;
    auto operator<=>(const ArcKey&) const = default;
};
std::map<ArcKey, std::vector<Vector2>>& ArcCache() {
    static std::map<ArcKey, std::vector<Vector2>> cache;
    return cache;
}
// Once this many arcs are held nothing is evicted; further new ones are computed at each use
// instead.
constexpr size_t ARC_CACHE_LIMIT = 4096;

// Appends segments + 1 points, both ends included, so a full turn repeats its first point and
// callers drop the last. A `to` below `from` runs clockwise. Cached points have radius 1 and are
// scaled here, so ellipses of different proportions can share an entry.
void Arc(std::vector<Vector2>& out, Vector2 c, float rx, float ry, float from, float to, int segments) {
    const float quarters = (to - from) / (math::PI / 2);
    // A full turn is 4 quarters and is kept; a fill of 0.3 sweeps 1.2 quarters and is not, so a
    // moving progress bar doesn't flood the cache.
    const bool keep = std::fabs(quarters - std::round(quarters)) < 1e-5f;
    const std::vector<Vector2>* unit = nullptr;
    if (keep) {
        auto& cache = ArcCache();
        const ArcKey key{from, to, segments};
        auto it = cache.find(key);
        if (it == cache.end() && cache.size() < ARC_CACHE_LIMIT) {
            std::vector<Vector2> points;
            points.reserve(static_cast<size_t>(segments) + 1);
            for (int i = 0; i <= segments; ++i) {
                float a = from + (to - from) * static_cast<float>(i) / static_cast<float>(segments);
                points.push_back({std::cos(a), std::sin(a)});
            }
            it = cache.emplace(key, std::move(points)).first;
        }
        if (it != cache.end()) unit = &it->second;
    }
    if (unit) {
        for (const Vector2& u : *unit)
            out.push_back({c.x + rx * u.x, c.y + ry * u.y});
        return;
    }
    for (int i = 0; i <= segments; ++i) {
        float a = from + (to - from) * static_cast<float>(i) / static_cast<float>(segments);
        out.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
    }
}

// The sweep's share of the full circle's segments, at least one: a quarter turn at r = 50 takes 14
// of the 54, rounded up from 13.5.
int ArcSegments(float r, float sweep) {
    return std::max(1, static_cast<int>(std::ceil(CircleSegments(r) * std::fabs(sweep) / (2 * math::PI))));
}
} // namespace

// Placement of one item: local pixel coordinates (y up, unmirrored) to screen.
struct ShapeBatch::Frame {
    const DrawItem& item;
    float hw, hh; // half extents, pixels
    float sx, sy; // mirroring: ±1
    float cs, sn; // rotation
    Color color;

    // Mirrors first, then rotates, and subtracts y because the screen's y runs down. Positive
    // angles therefore turn counterclockwise on screen: at 90 degrees the local point (10, 0)
    // lands 10 pixels above the centre.
    Vector2 ToScreen(Vector2 p) const {
        float x = p.x * sx, y = p.y * sy;
        return {item.center.x + x * cs - y * sn, item.center.y - (x * sn + y * cs)};
    }
    Color ColorAt(Vector2 p) const {
        if (!item.useGradient || hh <= 0) return color;
        // Applying sy keeps `color` at the upper edge of a vertically mirrored item; the gradient
        // still turns with rotation. Feather points beyond the box give a t slightly outside 0..1.
        float t = (hh - p.y * sy) / (2 * hh);
        return Color::Lerp(item.color, item.color2, t);
    }
};

// Corners go around the quad, starting at the one that takes the source's top-left texel, then
// top-right, bottom-right and bottom-left. `uv` must already be in texture coordinates, as it is
// stored unchanged.
void ShapeBatch::AddQuad(const SDL_FPoint corners[4], const SDL_Color colors[4], SDL_FRect uv) {
    const int first = static_cast<int>(_vertices.size());
    const SDL_FPoint tex[4] = {
        {uv.x, uv.y}, {uv.x + uv.w, uv.y}, {uv.x + uv.w, uv.y + uv.h}, {uv.x, uv.y + uv.h}};
    for (int i = 0; i < 4; ++i)
        _vertices.push_back({corners[i], colors[i], tex[i]});
    _indices.insert(_indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

void ShapeBatch::Clear() {
    _vertices.clear();
    _indices.clear();
}

int ShapeBatch::Emit(const Frame& f, Vector2 local, Color c) {
    Vector2 s = f.ToScreen(local);
    SDL_Vertex v{};
    v.position = {s.x, s.y};
    v.color = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    // All vertices of a shape share one texel, so the texture adds no pattern to the vertex
    // colours.
    v.tex_coord = _blank;
    _vertices.push_back(v);
    return static_cast<int>(_vertices.size()) - 1;
}

int ShapeBatch::Emit(const Frame& f, Vector2 local, float alpha) {
    Color c = f.ColorAt(local);
    c.a *= alpha;
    return Emit(f, local, c);
}

void ShapeBatch::Fan(const Frame& f, std::initializer_list<Vector2> outline, Vector2 kernel) {
    _outline.assign(outline);
    Fan(f, _outline, kernel);
}

// Fills the outline with triangles around `kernel`, which must see every outline point in a
// straight line inside the shape; the outline itself may be concave. The caller's vector is
// changed: duplicates go and the order may be reversed. Fewer than three distinct points draw
// nothing.
void ShapeBatch::Fan(const Frame& f, std::vector<Vector2>& outline, Vector2 kernel) {
    DropDuplicates(outline);
    if (outline.size() < 3) return;
    // Feather expects the solid side on the left, which means counterclockwise here.
    if (SignedArea(outline) < 0) std::reverse(outline.begin(), outline.end());
    int k = Emit(f, kernel, 1.0f);
    int first = static_cast<int>(_vertices.size());
    for (auto& p : outline)
        Emit(f, p, 1.0f);
    int n = static_cast<int>(outline.size());
    for (int i = 0; i < n; ++i) {
        _indices.push_back(k);
        _indices.push_back(first + i);
        _indices.push_back(first + (i + 1) % n);
    }
    Feather(f, outline);
}

// A strip along a closed outline whose solid side is on the left, fading outwards.
void ShapeBatch::Feather(const Frame& f, const std::vector<Vector2>& p) {
    int n = static_cast<int>(p.size());
    if (n < 2) return;
    int first = static_cast<int>(_vertices.size());
    for (int i = 0; i < n; ++i) {
        Vector2 e0 = (p[i] - p[(i + n - 1) % n]).Normalized();
        Vector2 e1 = (p[(i + 1) % n] - p[i]).Normalized();
        // With the solid side on the left, the outward normal is the edge direction turned right:
        // an edge along +x has its normal along -y.
        Vector2 n0{e0.y, -e0.x}, n1{e1.y, -e1.x};
        Vector2 m = (n0 + n1).Normalized();
        // Where the outline folds straight back the two normals cancel and leave no bisector, so
        // one edge's normal is used.
        if (m.SqrMagnitude() < 0.5f) m = n1;
        float d = Vector2::Dot(m, n1);
        // Lengthening the bisector keeps the strip FEATHER wide along both edges. At a square
        // corner d is 0.707, so the offset is 1.414 times FEATHER.
        float scale = std::min(1.0f / std::max(d, 1e-3f), MAX_MITER);
        Emit(f, p[i], 1.0f);
        Emit(f, p[i] + m * (FEATHER * scale), 0.0f);
    }
    for (int i = 0; i < n; ++i) {
        // Each outline point made two vertices: the even one solid, the odd one transparent.
        int a = first + 2 * i, b = first + 2 * ((i + 1) % n);
        _indices.insert(_indices.end(), {a, b, b + 1, a, b + 1, a + 1});
    }
}

// Builds a strip of quads between two arcs with equal segment counts, so outer and inner points
// pair up by index. A partial fill starts at the top and runs clockwise: 0.25 covers the top-right
// quarter.
void ShapeBatch::Ring(const Frame& f, float rx, float ry, float t, float fill) {
    float irx = std::max(rx - t, 0.0f), iry = std::max(ry - t, 0.0f);
    bool closed = fill >= 1;
    float sweep = 2 * math::PI * (closed ? 1 : fill);
    int segs = ArcSegments(std::max(rx, ry), sweep);
    // From the top, clockwise.
    std::vector<Vector2>& outer = _outer;
    std::vector<Vector2>& inner = _inner;
    outer.clear();
    inner.clear();
    Arc(outer, {0, 0}, rx, ry, math::PI / 2, math::PI / 2 - sweep, segs);
    Arc(inner, {0, 0}, irx, iry, math::PI / 2, math::PI / 2 - sweep, segs);
    if (closed) {
        outer.pop_back();
        inner.pop_back();
    }
    int n = static_cast<int>(outer.size());
    int first = static_cast<int>(_vertices.size());
    for (int i = 0; i < n; ++i) {
        Emit(f, outer[i], 1.0f);
        Emit(f, inner[i], 1.0f);
    }
    // An open arc has one quad fewer than it has point pairs; a closed one also joins the last
    // pair to the first.
    int quads = closed ? n : n - 1;
    for (int i = 0; i < quads; ++i) {
        int a = first + 2 * i, b = first + 2 * ((i + 1) % n);
        _indices.insert(_indices.end(), {a, b, b + 1, a, b + 1, a + 1});
    }
    // Solid on the left: the outer arc runs clockwise, so the outlines are reversed.
    if (closed) {
        _outline.assign(outer.rbegin(), outer.rend());
        Feather(f, _outline);
        Feather(f, inner);
    } else {
        // Going along the inner arc and back along the outer one makes a single outline, so the
        // two cut ends are feathered as well.
        _outline.assign(inner.begin(), inner.end());
        _outline.insert(_outline.end(), outer.rbegin(), outer.rend());
        DropDuplicates(_outline);
        Feather(f, _outline);
    }
}

// A bright core with a halo fading out across and at both ends.
void ShapeBatch::Beam(const Frame& f) {
    const DrawItem& it = f.item;
    // Without a thickness the core takes the middle third: hh = 12 gives a core of 4 and a halo of
    // 8 on each side. The halo also extends the beam past hw at both ends.
    float core = it.thickness > 0 ? std::min(it.thickness * 0.5f, f.hh) : f.hh / 3;
    float halo = std::max(f.hh - core, FEATHER);
    float xs[4] = {-f.hw - halo, -f.hw, f.hw, f.hw + halo};
    float ys[4] = {-core - halo, -core, core, core + halo};
    Color coreColor = Color::Lerp(f.color, Color::White(), 0.55f);
    // Whitening should change the hue alone, so the item's own opacity is put back.
    coreColor.a = f.color.a;
    int first = static_cast<int>(_vertices.size());
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            bool inside = (i == 1 || i == 2) && (j == 1 || j == 2);
            Color c = inside ? coreColor : f.color;
            if (!inside) c.a = (i == 0 || i == 3 || j == 0 || j == 3) ? 0.0f : f.color.a * 0.6f;
            Emit(f, {xs[i], ys[j]}, c);
        }
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            int a = first + j * 4 + i, b = a + 1, c = a + 4, d = a + 5;
            _indices.insert(_indices.end(), {a, b, d, a, d, c});
        }
}

void ShapeBatch::Add(const DrawItem& item) {
    if (!item.text.empty()) return;
    // With a gradient, either end being visible is enough to draw the item.
    if (item.color.a <= 0 && (!item.useGradient || item.color2.a <= 0)) return;
    float w = std::fabs(item.size.x), h = std::fabs(item.size.y);
    if (w <= 0 || h <= 0) return;
    float fill = math::Clamp01(item.fill);
    if (fill <= 0) return;
    float rad = item.rotation * math::DEG2RAD;
    // A negative size means mirroring: the extents stay positive and the sign moves into sx and
    // sy.
    Frame f{item,
            w * 0.5f,
            h * 0.5f,
            item.size.x < 0 ? -1.0f : 1.0f,
            item.size.y < 0 ? -1.0f : 1.0f,
            std::cos(rad),
            std::sin(rad),
            item.color};
    const float hw = f.hw, hh = f.hh;
    std::vector<Vector2>& p = _outline;
    p.clear();
    switch (item.shape) {
    case Shape::box:
    case Shape::roundedBox: {
        float r =
            item.shape == Shape::roundedBox ? std::clamp(item.cornerRadius, 0.0f, std::min(hw, hh)) : 0.0f;
        // A radius under half a pixel would not be visible, so plain corners do.
        if (r < 0.5f) {
            p.assign({{hw, -hh}, {hw, hh}, {-hw, hh}, {-hw, -hh}});
        } else {
            int q = ArcSegments(r, math::PI / 2);
            const float H = math::PI / 2;
            Arc(p, {hw - r, -hh + r}, r, r, -H, 0, q);
            Arc(p, {hw - r, hh - r}, r, r, 0, H, q);
            Arc(p, {-hw + r, hh - r}, r, r, H, 2 * H, q);
            Arc(p, {-hw + r, -hh + r}, r, r, 2 * H, 3 * H, q);
        }
        if (fill < 1) {
            DropDuplicates(p);
            // The box fills from its local left edge: with hw = 50 and fill 0.3 the cut is at x =
            // -20. A mirrored box thus fills from the right.
            ClipRight(p, -hw + 2 * hw * fill, _work);
            p.swap(_work);
            Vector2 c{};
            for (auto& v : p)
                c += v;
            // The origin may lie in the part cut away, but the mean of a convex polygon's corners
            // is inside it.
            if (!p.empty()) c = c / static_cast<float>(p.size());
            Fan(f, p, c);
        } else {
            Fan(f, p, {0, 0});
        }
        return;
    }
    case Shape::circle: {
        if (fill >= 1) {
            Arc(p, {0, 0}, hw, hh, 0, 2 * math::PI, CircleSegments(std::max(hw, hh)));
            p.pop_back();
        } else {
            float sweep = 2 * math::PI * fill;
            Arc(p, {0, 0}, hw, hh, math::PI / 2, math::PI / 2 - sweep, ArcSegments(std::max(hw, hh), sweep));
            // The centre closes the pie slice. It is also the fan's kernel, since it sees the
            // whole arc even when the slice exceeds half a turn.
            p.push_back({0, 0});
        }
        Fan(f, p, {0, 0});
        return;
    }
    case Shape::ring: {
        float t = item.thickness > 0 ? item.thickness : std::min(hw, hh) * 0.2f;
        Ring(f, hw, hh, std::min(t, std::min(hw, hh)), fill);
        return;
    }
    case Shape::star:
        for (int i = 0; i < 10; ++i) {
            // Ten points 36 degrees apart, starting with a tip at the top; the odd ones are the
            // notches.
            float a = math::PI / 2 + i * math::PI / 5;
            float k = (i % 2) ? STAR_INNER : 1.0f;
            p.push_back({hw * k * std::cos(a), hh * k * std::sin(a)});
        }
        Fan(f, p, {0, 0});
        return;
    case Shape::beam:
        Beam(f);
        return;
    case Shape::triangle:
        Fan(f, {{0, hh}, {-hw, -hh}, {hw, -hh}}, {0, -hh / 3});
        return;
    case Shape::diamond:
        Fan(f, {{hw, 0}, {0, hh}, {-hw, 0}, {0, -hh}}, {0, 0});
        return;
    case Shape::arrow: {
        const float st = hh * 0.4f;
        // The head is as long as the item is high, up to 45% of the width: a 100 by 20 arrow has
        // x0 = 30. The kernel sits at x0 because a point further back could not see the head's
        // rear corners past the shaft.
        float x0 = hw - std::min(2 * hw * 0.45f, 2 * hh);
        Fan(f, {{-hw, -st}, {x0, -st}, {x0, -hh}, {hw, 0}, {x0, hh}, {x0, st}, {-hw, st}}, {x0, 0});
        return;
    }
    case Shape::plus:
    case Shape::cross: {
        bool x = item.shape == Shape::cross;
        float m = std::min(hw, hh);
        const float t = m * 0.3f;
        // A cross is a plus turned by 45 degrees. This arm length makes its tips end at m after
        // the turn: for m = 10, t is 3 and ax 11.14, and the corner (11.14, 3) turns to about
        // (5.76, 10).
        float ax = x ? std::max(m * std::sqrt(2.0f) - t, t) : hw;
        float ay = x ? ax : hh;
        p.assign({{t, -ay},
                  {t, -t},
                  {ax, -t},
                  {ax, t},
                  {t, t},
                  {t, ay},
                  {-t, ay},
                  {-t, t},
                  {-ax, t},
                  {-ax, -t},
                  {-t, -t},
                  {-t, -ay}});
        if (x) {
            const float c = std::sqrt(0.5f);
            for (auto& v : p)
                v = {(v.x - v.y) * c * hw / m, (v.x + v.y) * c * hh / m};
        }
        Fan(f, p, {0, 0});
        return;
    }
    }
}

} // namespace engine
