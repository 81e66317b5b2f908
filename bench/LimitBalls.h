/*
 * Moves circles through a field of fixed axis-aligned boxes, one time step at a time. The caller
 * fills boxes, lives and the ball arrays, calls Prepare to build a grid of the boxes, then calls
 * Step repeatedly. A step first moves each ball on its own, finding the nearest box through that
 * grid, then sorts the balls into a second grid made from their end positions and bounces
 * overlapping pairs. A ball's index links its array entries with its bits in the pair matrix, so
 * adding, removing or reordering balls or boxes calls for a new Prepare.
 */
#pragma once
// The limit of the balls-in-flight frame: the same scene (walls, bricks, balls at the
// same places and speeds) stepped by the least a program must do for the game's rules,
// written for speed alone: plain arrays, no components, no transforms, no contact
// objects. Each ball sweeps its path against the axis-aligned boxes near it (turning
// at every touch, speed kept, at most 32 touches a step), a brick it touches loses a
// life (the only delivery a touch needs); balls that overlap while approaching bounce
// off each other once per pair for ever (a bit of a triangular matrix), and each ball
// of such a pair gets the speed it had before the step back. The game's frame is
// measured beside this one in the same process (bench/game_bench.cpp).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace limit {

// Corners must be ordered, x0 <= x1 and y0 <= y1: Sweep takes x0 and y0 as the low sides.
struct Box {
    float x0, y0, x1, y1;
    int brick; // index into lives, or -1 for a wall
};

class Balls {
  public:
    std::vector<Box> boxes;
    std::vector<int> lives;
    std::vector<float> x, y, vx, vy, r;
    uint64_t touches = 0, meetings = 0; // over all steps

    // After boxes and balls are filled.
    void Prepare() {
        const size_t n = x.size();
        // One bit per unordered pair, in whole words plus a spare: 300 balls give 44850 pairs and
        // 702 words. Clearing them lets pairs that met before bounce again.
        met.assign((n * (n - 1) / 2 + 63) / 64 + 1, 0);
        speed.resize(n);
        restore.assign(n, 0);
        float maxR = 0;
        for (float v : r)
            maxR = std::max(maxR, v);
        float lx = 1e30f, ly = 1e30f, hx = -1e30f, hy = -1e30f;
        for (const Box& b : boxes) {
            lx = std::min(lx, b.x0);
            ly = std::min(ly, b.y0);
            hx = std::max(hx, b.x1);
            hy = std::max(hy, b.y1);
        }
        ox = lx - 1;
        oy = ly - 1;
        // The floor of 0.25 keeps tiny balls from multiplying the cells.
        cell = std::max(0.25f, 2 * maxR);
        cols = static_cast<int>((hx - lx + 2) / cell) + 1;
        rows = static_cast<int>((hy - ly + 2) / cell) + 1;
        cellStart.assign(static_cast<size_t>(cols * rows) + 1, 0);
        auto each = [&](auto&& f) {
            for (size_t k = 0; k < boxes.size(); ++k) {
                int cx0, cy0, cx1, cy1;
                // Boxes are entered in the cells they reach when grown by the largest radius, so
                // Move can look up the bare path of a ball's centre and still find what its rim
                // could touch.
                Cells(boxes[k].x0 - maxR, boxes[k].y0 - maxR, boxes[k].x1 + maxR, boxes[k].y1 + maxR, cx0,
                      cy0, cx1, cy1);
                for (int cy = cy0; cy <= cy1; ++cy)
                    for (int cx = cx0; cx <= cx1; ++cx)
                        f(cy * cols + cx, static_cast<int>(k));
            }
        };
        // Counting one slot past the cell lets the running sum turn counts into offsets: counts 2,
        // 0, 3 become 0, 2, 2, 5, and cell c owns the items from cellStart[c] up to, not
        // including, cellStart[c + 1].
        each([&](int c, int) { ++cellStart[static_cast<size_t>(c) + 1]; });
        for (size_t c = 1; c < cellStart.size(); ++c)
            cellStart[c] += cellStart[c - 1];
        cellItems.resize(static_cast<size_t>(cellStart.back()));
        // The second pass advances a copy, since Move needs cellStart unchanged.
        std::vector<int> fill(cellStart.begin(), cellStart.end() - 1);
        each([&](int c, int k) { cellItems[static_cast<size_t>(fill[static_cast<size_t>(c)]++)] = k; });
        stamp.assign(boxes.size(), 0);
    }

    void Step(float dt) {
        const size_t n = x.size();
        for (size_t i = 0; i < n; ++i)
            Move(i, dt);
        // Runs after the whole loop, so balls meet at their end positions; paths that cross within
        // the step go unnoticed.
        Pairs();
        for (size_t i = 0; i < n; ++i) {
            if (!restore[i]) continue;
            restore[i] = 0;
            // The bounce in Pairs exchanges speed along the line of centres; scaling keeps the new
            // direction only. Balls meeting head-on at 3 and 5 leave Pairs at 5 and 3 and end at 3
            // and 5. A ball left almost still has no usable direction and is not scaled.
            const float s = std::sqrt(vx[i] * vx[i] + vy[i] * vy[i]);
            if (s > 1e-4f) {
                vx[i] *= speed[i] / s;
                vy[i] *= speed[i] / s;
            }
        }
    }

  private:
    static constexpr float SKIN = 1e-4f;
    float ox = 0, oy = 0, cell = 1;
    int cols = 0, rows = 0;
    std::vector<int> cellStart, cellItems;
    // Number of the last search that swept each box; compared with query.
    std::vector<uint32_t> stamp;
    uint32_t query = 0;
    std::vector<uint64_t> met;
    std::vector<float> speed;
    std::vector<uint8_t> restore;
    std::vector<int> ballStart, order;
    std::vector<float> px, py, pvx, pvy, pr;
    std::vector<int> pidx;

    // Gives an inclusive cell range. Clamping maps what lies past the grid to its edge cells, so
    // the indices stay valid.
    void Cells(float x0, float y0, float x1, float y1, int& cx0, int& cy0, int& cx1, int& cy1) const {
        cx0 = std::clamp(static_cast<int>((x0 - ox) / cell), 0, cols - 1);
        cy0 = std::clamp(static_cast<int>((y0 - oy) / cell), 0, rows - 1);
        cx1 = std::clamp(static_cast<int>((x1 - ox) / cell), 0, cols - 1);
        cy1 = std::clamp(static_cast<int>((y1 - oy) / cell), 0, rows - 1);
    }

    // First touch of a circle (p, r) moving by v with the box grown by r, in [0, best].
    static bool Sweep(const Box& b, float x, float y, float vx, float vy, float r, float& best, float& nx,
                      float& ny) {
        bool hit = false;
        auto face = [&](float pos, float vel, float plane, float across, float acrossVel, float lo, float hi,
                        float fx, float fy) {
            // From 0 at speed 2, with r = 0.5 and the side at 3, t = 2.5 / 2 = 1.25. A negative t
            // means the centre is already past the plane, and the side is ignored.
            const float t = (plane - pos) / vel;
            if (t < 0 || t > best) return;
            // The side counts only along the box's own length; beyond it the corner circles take
            // over.
            const float a = across + acrossVel * t;
            if (a < lo || a > hi) return;
            best = t;
            nx = fx;
            ny = fy;
            hit = true;
        };
        // Only sides facing the motion are tried, which also keeps the divisor vel from being
        // zero.
        if (vx > 0) face(x, vx, b.x0 - r, y, vy, b.y0, b.y1, -1, 0);
        if (vx < 0) face(x, vx, b.x1 + r, y, vy, b.y0, b.y1, 1, 0);
        if (vy > 0) face(y, vy, b.y0 - r, x, vx, b.x0, b.x1, 0, -1);
        if (vy < 0) face(y, vy, b.y1 + r, x, vx, b.x0, b.x1, 0, 1);
        const float a = vx * vx + vy * vy;
        for (int c = 0; c < 4; ++c) {
            const float cx = c & 1 ? b.x1 : b.x0, cy = c & 2 ? b.y1 : b.y0;
            const float dx = x - cx, dy = y - cy;
            const float bb = dx * vx + dy * vy;
            // Not approaching this corner. This also drops a ball at rest, for which a is 0 and
            // could not divide.
            if (bb >= 0) continue;
            // Solves |d + v t| = r with bb as half the linear coefficient. The smaller root is the
            // entry into the circle; a negative disc is a miss.
            const float disc = bb * bb - a * (dx * dx + dy * dy - r * r);
            if (disc < 0) continue;
            const float t = (-bb - std::sqrt(disc)) / a;
            if (t < 0 || t > best) continue;
            const float hx = dx + vx * t, hy = dy + vy * t;
            // Only the quarter of the circle outside the corner belongs to the grown outline; the
            // rest lies behind the sides.
            if (hx * (c & 1 ? 1.0f : -1.0f) < 0 || hy * (c & 2 ? 1.0f : -1.0f) < 0) continue;
            best = t;
            nx = hx / r;
            ny = hy / r;
            hit = true;
        }
        return hit;
    }

    void Move(size_t i, float dt) {
        float bx = x[i], by = y[i], bvx = vx[i], bvy = vy[i];
        const float br = r[i];
        // Taken before any touch: the turns below and the restore in Step both scale back to it.
        speed[i] = std::sqrt(bvx * bvx + bvy * bvy);
        float left = dt;
        // Each pass uses up the time to the next touch. At the cap, the time still left is
        // dropped.
        for (int touch = 0; touch < 32 && left > 0; ++touch) {
            const float ex = bx + bvx * left, ey = by + bvy * left;
            int cx0, cy0, cx1, cy1;
            Cells(std::min(bx, ex), std::min(by, ey), std::max(bx, ex), std::max(by, ey), cx0, cy0, cx1, cy1);
            ++query;
            float best = left, nx = 0, ny = 0;
            int hit = -1;
            for (int cy = cy0; cy <= cy1; ++cy)
                for (int cx = cx0; cx <= cx1; ++cx) {
                    const size_t c = static_cast<size_t>(cy * cols + cx);
                    for (int k = cellStart[c]; k < cellStart[c + 1]; ++k) {
                        const int b = cellItems[static_cast<size_t>(k)];
                        // A box can span several cells; a fresh query number per pass sweeps it
                        // once without clearing the stamps.
                        if (stamp[static_cast<size_t>(b)] == query) continue;
                        stamp[static_cast<size_t>(b)] = query;
                        if (Sweep(boxes[static_cast<size_t>(b)], bx, by, bvx, bvy, br, best, nx, ny)) hit = b;
                    }
                }
            if (hit < 0) {
                bx = ex;
                by = ey;
                break;
            }
            // The push along the normal keeps the centre outside the grown box despite rounding.
            // From inside, a later approach would give t < 0 and Sweep would ignore the side.
            bx += bvx * best + nx * SKIN;
            by += bvy * best + ny * SKIN;
            left -= best;
            // Mirrors the velocity: (3, -4) on normal (0, 1) has vn = -4 and becomes (3, 4).
            const float vn = bvx * nx + bvy * ny;
            bvx -= 2 * vn * nx;
            bvy -= 2 * vn * ny;
            // Keeps rounding errors in the speed from building up over many bounces.
            const float s = std::sqrt(bvx * bvx + bvy * bvy);
            if (s > 0) {
                bvx *= speed[i] / s;
                bvy *= speed[i] / s;
            }
            ++touches;
            // The count has no floor and the box stays in the grid, so a brick at zero still turns
            // balls.
            if (const int brick = boxes[static_cast<size_t>(hit)].brick; brick >= 0)
                --lives[static_cast<size_t>(brick)];
        }
        x[i] = bx;
        y[i] = by;
        vx[i] = bvx;
        vy[i] = bvy;
    }

    // Marks the pair and tells whether it was marked before. Needs a != b; their order does not
    // matter.
    bool TestSet(int a, int b) {
        if (a < b) std::swap(a, b);
        // Row a of the triangle starts at a(a - 1) / 2: the pair (2, 5) is swapped to (5, 2) and
        // gets bit 10 + 2 = 12.
        const size_t bit = static_cast<size_t>(a) * static_cast<size_t>(a - 1) / 2 + static_cast<size_t>(b);
        uint64_t& w = met[bit >> 6];
        const uint64_t m = 1ull << (bit & 63);
        const bool was = w & m;
        w |= m;
        return was;
    }
    void Pairs() {
        const int n = static_cast<int>(x.size());
        if (n < 2) return;
        float lx = 1e30f, ly = 1e30f, hx = -1e30f, hy = -1e30f, maxR = 0;
        for (int i = 0; i < n; ++i) {
            lx = std::min(lx, x[static_cast<size_t>(i)]);
            ly = std::min(ly, y[static_cast<size_t>(i)]);
            hx = std::max(hx, x[static_cast<size_t>(i)]);
            hy = std::max(hy, y[static_cast<size_t>(i)]);
            maxR = std::max(maxR, r[static_cast<size_t>(i)]);
        }
        // Cells at least one largest diameter wide put overlapping balls in the same or adjacent
        // cells; the other terms limit the grid to 256 a side. A span of 600 with radius 0.5 gives
        // c = 2.34375, and the ball on the far edge, at index 256, is clamped to 255.
        const float c = std::max({2 * maxR, (hx - lx) / 256, (hy - ly) / 256});
        const int gc = std::min(256, static_cast<int>((hx - lx) / c) + 1);
        const int gr = std::min(256, static_cast<int>((hy - ly) / c) + 1);
        ballStart.assign(static_cast<size_t>(gc * gr) + 1, 0);
        order.resize(static_cast<size_t>(n));
        std::vector<int>& cellOf = pidx; // reused below
        cellOf.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const int cx = std::min(gc - 1, static_cast<int>((x[static_cast<size_t>(i)] - lx) / c));
            const int cy = std::min(gr - 1, static_cast<int>((y[static_cast<size_t>(i)] - ly) / c));
            cellOf[static_cast<size_t>(i)] = cy * gc + cx;
            ++ballStart[static_cast<size_t>(cellOf[static_cast<size_t>(i)]) + 1];
        }
        for (size_t k = 1; k < ballStart.size(); ++k)
            ballStart[k] += ballStart[k - 1];
        std::vector<int> fill(ballStart.begin(), ballStart.end() - 1);
        for (int i = 0; i < n; ++i)
            order[static_cast<size_t>(fill[static_cast<size_t>(cellOf[static_cast<size_t>(i)])]++)] = i;
        // Copies in cell order let the pair loop read neighbours from adjacent memory; order[s]
        // leads from slot s back to the ball.
        px.resize(static_cast<size_t>(n));
        py.resize(static_cast<size_t>(n));
        pvx.resize(static_cast<size_t>(n));
        pvy.resize(static_cast<size_t>(n));
        pr.resize(static_cast<size_t>(n));
        for (int s = 0; s < n; ++s) {
            const size_t i = static_cast<size_t>(order[static_cast<size_t>(s)]);
            px[static_cast<size_t>(s)] = x[i];
            py[static_cast<size_t>(s)] = y[i];
            pvx[static_cast<size_t>(s)] = vx[i];
            pvy[static_cast<size_t>(s)] = vy[i];
            pr[static_cast<size_t>(s)] = r[i];
        }
        auto run = [&](int s, int from, int to) {
            const size_t a = static_cast<size_t>(s);
            for (int t = from; t < to; ++t) {
                const size_t b = static_cast<size_t>(t);
                const float dx = px[a] - px[b], dy = py[a] - py[b], reach = pr[a] + pr[b];
                const float d2 = dx * dx + dy * dy;
                // Nearly coincident centres give no usable normal.
                if (d2 >= reach * reach || d2 <= 1e-12f) continue;
                const float rvx = pvx[a] - pvx[b], rvy = pvy[a] - pvy[b];
                if (rvx * dx + rvy * dy >= 0) continue; // parting
                const int ia = order[a], ib = order[b];
                // Asked last, because it marks the pair: an overlap while parting must not use up
                // its one bounce.
                if (TestSet(ia, ib)) continue;
                const float d = std::sqrt(d2), nx = dx / d, ny = dy / d;
                const float vn = rvx * nx + rvy * ny; // equal masses, elastic
                // Changes the copies at once, so later pairs in this step see the new velocities.
                pvx[a] -= vn * nx;
                pvy[a] -= vn * ny;
                pvx[b] += vn * nx;
                pvy[b] += vn * ny;
                // Flags go by ball index, not slot, since slots change from step to step.
                restore[static_cast<size_t>(ia)] = restore[static_cast<size_t>(ib)] = 1;
                ++meetings;
            }
        };
        for (int cy = 0; cy < gr; ++cy)
            for (int cx = 0; cx < gc; ++cx) {
                const size_t k = static_cast<size_t>(cy * gc + cx);
                const int from = ballStart[k], to = ballStart[k + 1];
                if (from == to) continue;
                // Neighbouring cells in a row are contiguous, so one run covers the rest of this
                // cell and the one to its right. With the three cells of the next row, this
                // reaches each adjacent pair of cells once.
                const int sideEnd = ballStart[cx + 1 < gc ? k + 2 : k + 1];
                int upFrom = 0, upTo = 0;
                if (cy + 1 < gr) {
                    const size_t up = k + static_cast<size_t>(gc);
                    upFrom = ballStart[cx > 0 ? up - 1 : up];
                    upTo = ballStart[cx + 1 < gc ? up + 2 : up + 1];
                }
                for (int s = from; s < to; ++s) {
                    run(s, s + 1, sideEnd);
                    run(s, upFrom, upTo);
                }
            }
        // Positions are not written back, as a bounce changes velocities only; the balls may still
        // overlap.
        for (int s = 0; s < n; ++s) {
            const size_t i = static_cast<size_t>(order[static_cast<size_t>(s)]);
            vx[i] = pvx[static_cast<size_t>(s)];
            vy[i] = pvy[static_cast<size_t>(s)];
        }
    }
};

} // namespace limit
