#pragma once
// 2D affine map (linear part a b / c d as columns, plus translation), used to place UI
// elements that are scaled or rotated about their pivots.
#include "engine/Math.h"

#include <cmath>

namespace engine::ui {

struct Affine2 {
    // Columns: x axis (a, b), y axis (c, d), translation (tx, ty).
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // (this * o)(p) == this(o(p)).
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    float Determinant() const { return a * d - b * c; }
    // False (and `out` untouched) when the map collapses the plane, e.g. at scale 0.
    bool Invert(Affine2& out) const {
        float det = Determinant();
        if (std::fabs(det) < 1e-12f) return false;
        float inv = 1.0f / det;
        out.a = d * inv;
        out.b = -b * inv;
        out.c = -c * inv;
        out.d = a * inv;
        out.tx = -(out.a * tx + out.c * ty);
        out.ty = -(out.b * tx + out.d * ty);
        return true;
    }
    // Length of the mapped unit x and y axes.
    float scaleX() const { return std::sqrt(a * a + b * b); }
    float scaleY() const { return std::sqrt(c * c + d * d); }
    // Angle of the mapped x axis, degrees counter-clockwise.
    float rotationDegrees() const { return std::atan2(b, a) * math::RAD2DEG; }

    static Affine2 Translate(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2 Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine2 Rotate(float degrees) {
        float r = degrees * math::DEG2RAD;
        float cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }
};

} // namespace engine::ui
