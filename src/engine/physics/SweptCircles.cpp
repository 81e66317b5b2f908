#include "engine/physics/SweptCircles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

constexpr int MAX_GRID_SIDE = 128;
constexpr int MAX_BALL_GRID_SIDE = 256;
constexpr float MIN_CELL = 0.2f;
// Passes that push a ball out of what it overlaps at the start of a step.
constexpr int DEPENETRATION_PASSES = 4;
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int __attribute__((vector_size(16)));
// Relative margin of the quick parting test of two balls: float rounding of the exact
// test is a few parts in ten million.
constexpr float PARTING_MARGIN = 1e-5f;

float Dot(Vector2 a, Vector2 b) {
    return a.x * b.x + a.y * b.y;
}
Vector2 Perp(Vector2 a) {
    return {-a.y, a.x};
}
Vector2 Min(Vector2 a, Vector2 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y)};
}
Vector2 Max(Vector2 a, Vector2 b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Local box frame: x along the axis, y along its perpendicular.
Vector2 ToLocal(const SweptObstacle& o, Vector2 v) {
    return {Dot(v, o.axis), Dot(v, Perp(o.axis))};
}
Vector2 ToWorld(const SweptObstacle& o, Vector2 v) {
    return o.axis * v.x + Perp(o.axis) * v.y;
}

// Distance from a local point to a box of half extents h (negative inside), with the
// outward normal at the closest point.
float BoxDistance(Vector2 h, Vector2 p, Vector2& n) {
    const Vector2 q{std::clamp(p.x, -h.x, h.x), std::clamp(p.y, -h.y, h.y)};
    const Vector2 d = p - q;
    const float len2 = Dot(d, d);
    if (len2 > 0) {
        const float len = std::sqrt(len2);
        n = d / len;
        return len;
    }
    // Inside: out through the nearest face.
    const float dx = h.x - std::fabs(p.x), dy = h.y - std::fabs(p.y);
    if (dx <= dy) {
        n = {p.x < 0 ? -1.0f : 1.0f, 0};
        return -dx;
    }
    n = {0, p.y < 0 ? -1.0f : 1.0f};
    return -dy;
}

// First time in [0, tMax] at which a point from p moving by v reaches distance r
// from the origin (an outside start); false when it does not.
bool SweepPointCircle(Vector2 p, Vector2 v, float r, float tMax, float& t) {
    const float a = Dot(v, v);
    if (a <= 0) return false;
    const float b = Dot(p, v);
    if (b >= 0) return false; // moving away
    const float c = Dot(p, p) - r * r;
    const float disc = b * b - a * c;
    if (disc < 0) return false;
    const float tt = (-b - std::sqrt(disc)) / a;
    if (tt < 0 || tt > tMax) return false;
    t = tt;
    return true;
}

// First time in [0, tMax] at which a circle of radius r from local p moving by local v
// touches the box of half extents h (an outside start); the local outward normal there.
bool SweepBox(Vector2 h, Vector2 p, Vector2 v, float r, float tMax, float& t, Vector2& n) {
    bool hit = false;
    float best = tMax;
    auto face = [&](float pos, float vel, float plane, float across, float acrossVel, float acrossHalf,
                    Vector2 normal) {
        if (vel == 0) return;
        const float tt = (plane - pos) / vel;
        if (tt < 0 || tt > best) return;
        if (std::fabs(across + acrossVel * tt) > acrossHalf) return;
        best = tt;
        n = normal;
        hit = true;
    };
    if (v.x < 0) face(p.x, v.x, h.x + r, p.y, v.y, h.y, {1, 0});
    if (v.x > 0) face(p.x, v.x, -h.x - r, p.y, v.y, h.y, {-1, 0});
    if (v.y < 0) face(p.y, v.y, h.y + r, p.x, v.x, h.x, {0, 1});
    if (v.y > 0) face(p.y, v.y, -h.y - r, p.x, v.x, h.x, {0, -1});
    for (int i = 0; i < 4; ++i) {
        const Vector2 corner{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y};
        float tt;
        if (!SweepPointCircle(p - corner, v, r, best, tt)) continue;
        const Vector2 at = p + v * tt - corner;
        // Only the rounded part of the corner: elsewhere a face is met first.
        if (at.x * corner.x < 0 || at.y * corner.y < 0) continue;
        best = tt;
        n = at / r;
        hit = true;
    }
    if (hit) t = best;
    return hit;
}

// A circle (p, r) moving by v relative to obstacle o, which has moved for `elapsed`
// seconds: the first touch in [0, tMax] and its world normal. A circle that already
// touches o counts at t = 0 when it moves into it (or always, for `anyDirection`).
bool Sweep(const SweptObstacle& o, float elapsed, Vector2 p, Vector2 v, float r, float tMax,
           bool anyDirection, float& t, Vector2& n) {
    const Vector2 center = o.center + o.velocity * elapsed;
    const Vector2 rel = v - o.velocity;
    const float touching = r + SweptCircleSolver::SKIN * 0.5f;
    if (o.circle) {
        const Vector2 d = p - center;
        const float reach = o.half.x + r;
        const float dist2 = Dot(d, d);
        const float near = o.half.x + touching;
        if (dist2 < near * near) {
            const float dist = std::sqrt(dist2);
            n = dist > 0 ? d / dist : Vector2{0, 1};
            if (!anyDirection && Dot(rel, n) >= 0) return false;
            t = 0;
            return true;
        }
        if (!SweepPointCircle(d, rel, reach, tMax, t)) return false;
        n = (d + rel * t) / reach;
        return true;
    }
    const Vector2 lp = ToLocal(o, p - center);
    const Vector2 lv = ToLocal(o, rel);
    Vector2 ln;
    const float dist = BoxDistance(o.half, lp, ln);
    if (dist < touching) {
        if (!anyDirection && Dot(lv, ln) >= 0) return false;
        t = 0;
        n = ToWorld(o, ln);
        return true;
    }
    if (!SweepBox(o.half, lp, lv, r, tMax, t, ln)) return false;
    n = ToWorld(o, ln);
    return true;
}

bool Meets(uint16_t categoryA, uint16_t maskA, uint16_t categoryB, uint16_t maskB) {
    return (maskA & categoryB) != 0 && (categoryA & maskB) != 0;
}

} // namespace

float SweptCircleSolver::Distance(const SweptObstacle& o, Vector2 p, Vector2& normal) {
    if (o.circle) {
        const Vector2 d = p - o.center;
        const float len = d.Magnitude();
        normal = len > 0 ? d / len : Vector2{0, 1};
        return len - o.half.x;
    }
    Vector2 ln;
    const float d = BoxDistance(o.half, ToLocal(o, p - o.center), ln);
    normal = ToWorld(o, ln);
    return d;
}

void SweptCircleSolver::Step(float dt, const PairFilter& filter) {
    hits.clear();
    sensorTouches.clear();
    onceMeetings.clear();
    metOnce.assign(balls.size(), 0);
    if (balls.empty() || !(dt > 0)) return;
    float maxRadius = 0;
    for (const SweptBall& b : balls)
        maxRadius = std::max(maxRadius, b.radius);
    BuildObstacleGrid(dt, maxRadius);
    for (int i = 0; i < static_cast<int>(balls.size()); ++i)
        MoveBall(i, dt, filter);
    CollideBalls(filter);
}

void SweptCircleSolver::BuildObstacleGrid(float dt, float maxRadius) {
    if (dt == _gridDt && maxRadius == _gridRadius && obstacles == _gridOf) return;
    _gridOf = obstacles;
    _gridDt = dt;
    _gridRadius = maxRadius;
    const size_t n = obstacles.size();
    _lo.resize(n);
    _hi.resize(n);
    _stamp.assign(n, 0);
    _query = 0;
    _columns = _rows = 0;
    if (n == 0) return;
    Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (size_t k = 0; k < n; ++k) {
        const SweptObstacle& o = obstacles[k];
        Vector2 ext = o.half;
        if (!o.circle) {
            const Vector2 ay = Perp(o.axis);
            ext = {std::fabs(o.axis.x) * o.half.x + std::fabs(ay.x) * o.half.y,
                   std::fabs(o.axis.y) * o.half.x + std::fabs(ay.y) * o.half.y};
        }
        const Vector2 end = o.center + o.velocity * dt;
        _lo[k] = Min(o.center, end) - ext;
        _hi[k] = Max(o.center, end) + ext;
        lo = Min(lo, _lo[k]);
        hi = Max(hi, _hi[k]);
    }
    const Vector2 extent = hi - lo;
    _cell = std::max({MIN_CELL, 2 * maxRadius, std::max(extent.x, extent.y) / MAX_GRID_SIDE});
    _origin = lo;
    _columns = std::min(MAX_GRID_SIDE, static_cast<int>(extent.x / _cell) + 1);
    _rows = std::min(MAX_GRID_SIDE, static_cast<int>(extent.y / _cell) + 1);
    const size_t cells = static_cast<size_t>(_columns) * static_cast<size_t>(_rows);
    _cellStart.assign(cells + 1, 0);
    for (size_t k = 0; k < n; ++k) {
        int x0, y0, x1, y1;
        CellRange(_lo[k], _hi[k], x0, y0, x1, y1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                ++_cellStart[static_cast<size_t>(y * _columns + x) + 1];
    }
    for (size_t c = 0; c < cells; ++c)
        _cellStart[c + 1] += _cellStart[c];
    _cellItems.resize(static_cast<size_t>(_cellStart[cells]));
    _cellFill.assign(_cellStart.begin(), _cellStart.end() - 1);
    for (size_t k = 0; k < n; ++k) {
        int x0, y0, x1, y1;
        CellRange(_lo[k], _hi[k], x0, y0, x1, y1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                _cellItems[static_cast<size_t>(_cellFill[static_cast<size_t>(y * _columns + x)]++)] =
                    static_cast<int>(k);
    }
}

namespace {
// floor(v) clamped to [0, n - 1]: v is clamped to [-1, n] first, where truncation and
// floor agree once clamped (and the conversion is defined; NaN gives 0).
inline int CellIndex(float v, int n) {
    const float c = v > -1.0f ? (v < static_cast<float>(n) ? v : static_cast<float>(n)) : -1.0f;
    return std::clamp(static_cast<int>(c), 0, n - 1);
}
} // namespace

void SweptCircleSolver::CellRange(Vector2 lo, Vector2 hi, int& x0, int& y0, int& x1, int& y1) const {
    x0 = CellIndex((lo.x - _origin.x) / _cell, _columns);
    y0 = CellIndex((lo.y - _origin.y) / _cell, _rows);
    x1 = CellIndex((hi.x - _origin.x) / _cell, _columns);
    y1 = CellIndex((hi.y - _origin.y) / _cell, _rows);
}

template <class F> void SweptCircleSolver::ForCandidates(Vector2 lo, Vector2 hi, F&& f) {
    if (_columns == 0) return;
    if (hi.x < _origin.x || hi.y < _origin.y) return;
    int x0, y0, x1, y1;
    CellRange(lo, hi, x0, y0, x1, y1);
    if (++_query == 0) {
        std::fill(_stamp.begin(), _stamp.end(), 0);
        _query = 1;
    }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const size_t c = static_cast<size_t>(y * _columns + x);
            for (int i = _cellStart[c]; i < _cellStart[c + 1]; ++i) {
                const int k = _cellItems[static_cast<size_t>(i)];
                if (_stamp[static_cast<size_t>(k)] == _query) continue;
                _stamp[static_cast<size_t>(k)] = _query;
                if (_hi[static_cast<size_t>(k)].x < lo.x || _lo[static_cast<size_t>(k)].x > hi.x ||
                    _hi[static_cast<size_t>(k)].y < lo.y || _lo[static_cast<size_t>(k)].y > hi.y)
                    continue;
                f(k);
            }
        }
}

void SweptCircleSolver::MoveBall(int index, float dt, const PairFilter& filter) {
    SweptBall& b = balls[static_cast<size_t>(index)];
    const float r = b.radius;
    Vector2 p = b.position, v = b.velocity;
    _touchedThisStep.clear();
    const size_t sensorsFrom = sensorTouches.size();

    auto meets = [&](const SweptObstacle& o) {
        return Meets(b.category, b.mask, o.category, o.mask) && !filter.Ignored(b.collider, o.collider);
    };
    auto touch = [&](int k, Vector2 normal, Vector2 before) {
        if (std::find(_touchedThisStep.begin(), _touchedThisStep.end(), k) != _touchedThisStep.end()) return;
        _touchedThisStep.push_back(k);
        const SweptObstacle& o = obstacles[static_cast<size_t>(k)];
        hits.push_back({index, k, -1, p - normal * r, normal, before, o.velocity});
    };
    // Turns the ball off a surface it meets with normal n (pointing at the ball).
    auto bounce = [&](const SweptObstacle& o, Vector2 normal) {
        const Vector2 rel = v - o.velocity;
        const float vn = Dot(rel, normal);
        if (vn >= 0) return;
        const float e = std::max(b.restitution, o.restitution);
        const float speed = v.Magnitude();
        v = v - normal * ((1 + e) * vn);
        // A perfectly elastic touch of a still surface keeps the speed to the last bit
        // float rounding allows.
        if (e >= 1 && o.velocity.x == 0 && o.velocity.y == 0) {
            const float now = v.Magnitude();
            if (now > 0) v = v * (speed / now);
        }
    };
    auto sensorTouched = [&](int k, bool inside) {
        for (size_t i = sensorsFrom; i < sensorTouches.size(); ++i)
            if (sensorTouches[i].sensor == k) {
                sensorTouches[i].inside = inside;
                return;
            }
        sensorTouches.push_back({index, k, inside});
    };

    // Out of whatever it overlaps at the start of the step (it was put there, or a
    // kinematic box was moved onto it).
    for (int pass = 0; pass < DEPENETRATION_PASSES; ++pass) {
        bool moved = false;
        ForCandidates(p - Vector2{r, r}, p + Vector2{r, r}, [&](int k) {
            const SweptObstacle& o = obstacles[static_cast<size_t>(k)];
            if (o.sensor) return;
            Vector2 normal;
            const float d = Distance(o, p, normal);
            if (d >= r - SKIN || !meets(o)) return;
            p = p + normal * (r - d + SKIN);
            moved = true;
            const Vector2 before = v;
            bounce(o, normal);
            touch(k, normal, before);
        });
        if (!moved) break;
    }

    float left = dt;
    int touches = 0;
    while (left > 0) {
        const Vector2 end = p + v * left;
        _candidates.clear();
        ForCandidates(Min(p, end) - Vector2{r, r}, Max(p, end) + Vector2{r, r},
                      [&](int k) { _candidates.push_back(k); });
        const float elapsed = dt - left;
        float best = left;
        int bestK = -1;
        Vector2 bestN;
        for (int k : _candidates) {
            const SweptObstacle& o = obstacles[static_cast<size_t>(k)];
            if (o.sensor) continue;
            float t;
            Vector2 normal;
            if (!Sweep(o, elapsed, p, v, r, best, false, t, normal)) continue;
            if (bestK >= 0 && t >= best) continue;
            if (!meets(o)) continue;
            best = t;
            bestK = k;
            bestN = normal;
        }
        // Triggers along the path up to the touch.
        for (int k : _candidates) {
            const SweptObstacle& o = obstacles[static_cast<size_t>(k)];
            if (!o.sensor) continue;
            float t;
            Vector2 normal;
            if (Sweep(o, elapsed, p, v, r, best, true, t, normal) && meets(o)) sensorTouched(k, false);
        }
        if (bestK < 0) {
            p = end;
            break;
        }
        p = p + v * best;
        left -= best;
        const SweptObstacle& o = obstacles[static_cast<size_t>(bestK)];
        const Vector2 before = v;
        bounce(o, bestN);
        p = p + bestN * SKIN;
        touch(bestK, bestN, before);
        if (++touches >= MAX_TOUCHES_PER_STEP) break; // the rest of the step is spent here
    }
    // Which touched triggers it ends the step in.
    for (size_t i = sensorsFrom; i < sensorTouches.size(); ++i) {
        SweptObstacle o = obstacles[static_cast<size_t>(sensorTouches[i].sensor)];
        o.center = o.center + o.velocity * dt;
        Vector2 normal;
        sensorTouches[i].inside = Distance(o, p, normal) < r;
    }
    b.position = p;
    b.velocity = v;
}

void SweptCircleSolver::CollideBalls(const PairFilter& filter) {
    const size_t n = balls.size();
    if (n < 2) return;
    float maxRadius = 0;
    Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (const SweptBall& b : balls) {
        maxRadius = std::max(maxRadius, b.radius);
        lo = Min(lo, b.position);
        hi = Max(hi, b.position);
    }
    if (!(maxRadius > 0)) return;
    const Vector2 extent = hi - lo;
    const float cell =
        std::max({2 * maxRadius, extent.x / MAX_BALL_GRID_SIDE, extent.y / MAX_BALL_GRID_SIDE});
    const int columns = std::min(MAX_BALL_GRID_SIDE, static_cast<int>(extent.x / cell) + 1);
    const int rows = std::min(MAX_BALL_GRID_SIDE, static_cast<int>(extent.y / cell) + 1);
    const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    _ballCellStart.assign(cells + 1, 0);
    _ballCell.resize(n);
    _ballItems.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const Vector2 p = balls[i].position - lo;
        const int x = std::clamp(static_cast<int>(p.x / cell), 0, columns - 1);
        const int y = std::clamp(static_cast<int>(p.y / cell), 0, rows - 1);
        _ballCell[i] = y * columns + x;
        ++_ballCellStart[static_cast<size_t>(_ballCell[i]) + 1];
    }
    for (size_t c = 0; c < cells; ++c)
        _ballCellStart[c + 1] += _ballCellStart[c];
    _cellFill.assign(_ballCellStart.begin(), _ballCellStart.end() - 1);
    for (size_t i = 0; i < n; ++i)
        _ballItems[static_cast<size_t>(_cellFill[static_cast<size_t>(_ballCell[i])]++)] = static_cast<int>(i);
    // What the pass reads, in cell order: the balls of neighbouring cells lie side by
    // side in memory. Positions and radii also as plain arrays, for the overlap filter.
    _packed.resize(n);
    _packedX.resize(n);
    _packedY.resize(n);
    _packedR.resize(n);
    for (size_t s = 0; s < n; ++s) {
        const int i = _ballItems[s];
        const SweptBall& b = balls[static_cast<size_t>(i)];
        _packed[s] = {b.position, b.velocity, b.radius, b.inverseMass, b.pairSlot,
                      i,          b.category, b.mask,   b.bounceOnce};
        _packedX[s] = b.position.x;
        _packedY[s] = b.position.y;
        _packedR[s] = b.radius;
    }

    const PairBits& slots = filter.Slots();
    PairBits* onceSlots = nullptr; // fetched at the first bounce-once meeting
    // Two balls that overlap (the filter below found them): they bounce unless they
    // part already, do not meet by category, or ignore each other.
    auto pair = [&](PackedBall& a, PackedBall& b) {
        const Vector2 d = a.position - b.position;
        if (!Meets(a.category, a.mask, b.category, b.mask)) return;
        // Every check below only returns: the cheap ones go first (the pair's bit was
        // fetched with the others of the run).
        if (a.pairSlot >= 0 && b.pairSlot >= 0 && slots.Test(a.pairSlot, b.pairSlot)) return;
        // Clearly parting (the sign of the approach speed below, with a margin far
        // beyond float rounding): no root or division for half the overlaps.
        const Vector2 rel = a.velocity - b.velocity;
        const float along = rel.x * d.x, across = rel.y * d.y;
        if (along + across > PARTING_MARGIN * (std::fabs(along) + std::fabs(across))) return;
        const float dist = std::sqrt(Dot(d, d));
        const Vector2 normal = d / dist; // from b towards a
        const float vn = Dot(a.velocity - b.velocity, normal);
        if (vn >= 0) return; // parting already
        const float massSum = a.inverseMass + b.inverseMass;
        if (!(massSum > 0)) return;
        const SweptBall& ba = balls[static_cast<size_t>(a.index)];
        const SweptBall& bb = balls[static_cast<size_t>(b.index)];
        if (ba.pairId != 0 && bb.pairId != 0 && filter.IgnoredIds(ba.pairId, bb.pairId)) return;
        const float e = std::max(ba.restitution, bb.restitution);
        const float impulse = -(1 + e) * vn / massSum;
        if (a.bounceOnce && b.bounceOnce) {
            // Answered here: from now on the pair is ignored, and nobody hears of it.
            if (a.pairSlot >= 0 && b.pairSlot >= 0) {
                if (!onceSlots) onceSlots = &filter.MutableSlots();
                onceSlots->Set(a.pairSlot, b.pairSlot);
            } else {
                onceMeetings.emplace_back(a.index, b.index);
            }
            metOnce[static_cast<size_t>(a.index)] = metOnce[static_cast<size_t>(b.index)] = 1;
        } else {
            hits.push_back(
                {a.index, -1, b.index, b.position + normal * b.radius, normal, a.velocity, b.velocity});
        }
        a.velocity = a.velocity + normal * (impulse * a.inverseMass);
        b.velocity = b.velocity - normal * (impulse * b.inverseMass);
    };
    // The balls of the run [from, to) that overlap ball s, in order. A crowded field
    // overlaps a third of its candidates: the test picks them without a branch, and
    // only those go on to the pair's own checks (which read and change velocities, so
    // they follow one another in the same order as before).
    const float* px = _packedX.data();
    const float* py = _packedY.data();
    const float* pr = _packedR.data();
    auto run = [&](int s, int from, int to) {
        PackedBall& a = _packed[static_cast<size_t>(s)];
        const float ax = px[s], ay = py[s], ar = pr[s];
        for (int chunk = from; chunk < to; chunk += OVERLAP_CHUNK) {
            const int end = std::min(to, chunk + OVERLAP_CHUNK);
            int found = 0;
            int t = chunk;
            // Four candidates at a time (the same float operations as one at a time).
            const Float4 ax4 = {ax, ax, ax, ax}, ay4 = {ay, ay, ay, ay}, ar4 = {ar, ar, ar, ar};
            const Float4 tiny = {1e-12f, 1e-12f, 1e-12f, 1e-12f};
            for (; t + 4 <= end; t += 4) {
                Float4 x, y, r;
                std::memcpy(&x, px + t, sizeof x);
                std::memcpy(&y, py + t, sizeof y);
                std::memcpy(&r, pr + t, sizeof r);
                const Float4 dx = ax4 - x, dy = ay4 - y, reach = ar4 + r;
                const Float4 dist2 = dx * dx + dy * dy;
                const Int4 hit = (dist2 < reach * reach) & (dist2 > tiny);
                for (int k = 0; k < 4; ++k) {
                    _overlapping[found] = t + k;
                    found -= hit[k]; // -1 where it overlaps
                }
            }
            for (; t < end; ++t) {
                const float dx = ax - px[t], dy = ay - py[t], reach = ar + pr[t];
                const float dist2 = dx * dx + dy * dy;
                _overlapping[found] = t;
                found += static_cast<int>((dist2 < reach * reach) & (dist2 > 1e-12f));
            }
            // Their ignored-pair bits are spread over the whole matrix: all of them are
            // fetched at once rather than one miss after another.
            if (a.pairSlot >= 0)
                for (int k = 0; k < found; ++k)
                    if (const int slot = _packed[static_cast<size_t>(_overlapping[k])].pairSlot; slot >= 0)
                        slots.Prefetch(a.pairSlot, slot);
            for (int k = 0; k < found; ++k)
                pair(a, _packed[static_cast<size_t>(_overlapping[k])]);
        }
    };
    // Half the neighbourhood, so that each pair of cells is visited once: the rest of
    // the ball's cell and the cell to its right, then the three cells above. Cells lie
    // in rows, so each of the two is one run of the packed balls.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const size_t c = static_cast<size_t>(y * columns + x);
            const int from = _ballCellStart[c], to = _ballCellStart[c + 1];
            if (from == to) continue;
            const int sideEnd = _ballCellStart[x + 1 < columns ? c + 2 : c + 1];
            int aboveFrom = 0, aboveEnd = 0;
            if (y + 1 < rows) {
                const size_t above = c + static_cast<size_t>(columns);
                aboveFrom = _ballCellStart[x > 0 ? above - 1 : above];
                aboveEnd = _ballCellStart[x + 1 < columns ? above + 2 : above + 1];
            }
            for (int s = from; s < to; ++s) {
                run(s, s + 1, sideEnd);
                run(s, aboveFrom, aboveEnd);
            }
        }
    for (const PackedBall& p : _packed)
        balls[static_cast<size_t>(p.index)].velocity = p.velocity;
}

} // namespace engine
