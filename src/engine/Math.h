/*
 * Provides plain value types and scalar helpers for geometry and colour, all header-only and
 * passed by copy. Vector2 and Vector3 convert into each other implicitly, and Rect and Bounds
 * build on them. The Lerp functions share one rule: the blend factor is clamped to 0..1, so they
 * do not extrapolate. Angles are given in degrees and converted to radians only inside the maths.
 */
#pragma once
// Small value types shared by every layer: vectors, colours, rectangles, bounds.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Exact comparison per component, with no tolerance: values that differ only by rounding are
    // unequal.
    constexpr bool operator==(const Vector2&) const = default;
    float Magnitude() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when only comparing lengths; compare it with the squared limit, such
    // as 25 for a length of 5.
    float SqrMagnitude() const { return x * x + y * y; }
    // Unit vector in the same direction; the zero vector stays zero.
    Vector2 Normalized() const {
        float m = Magnitude();
        // (3, 4) has length 5 and gives (0.6, 0.8). Lengths up to 1e-5 give zero, which avoids
        // dividing by almost nothing.
        return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
    }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return a + (b - a) * t;
    }
};
inline constexpr Vector2 operator*(float s, Vector2 v) {
    return v * s;
}

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
    // Drops z without a cast, so (1, 2, 3) passed through a Vector2 comes back as (1, 2, 0). In a
    // mixed sum or difference the left operand decides the type: Vector2 + Vector3 is a Vector2.
    constexpr operator Vector2() const { return {x, y}; }
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr bool operator==(const Vector3&) const = default;
    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    Vector3 Normalized() const {
        float m = Magnitude();
        // z counts towards the length, so the x and y of the result alone may be shorter than 1:
        // (0, 3, 4) gives (0, 0.6, 0.8).
        return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
    }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return a + (b - a) * t;
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
};
inline constexpr Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

// Colour with float channels in [0, 1].
struct Color {
    // A default colour is opaque white, not transparent black.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color RGBA8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        // The float divisor avoids integer division: 255 maps to 1 and 51 to 0.2.
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    constexpr bool operator==(const Color&) const = default;
    static Color Lerp(Color x, Color y, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// Axis-aligned rectangle: x, y is the lower-left (world) or top-left (screen) corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const Rect&) const = default;
    // All four edges count as inside, so rectangles that touch both contain the points on their
    // shared edge. A negative width or height contains nothing.
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

// World-space box given by centre and size, as colliders report them.
struct Bounds {
    Vector3 center;
    Vector3 size;
    // Half the size: a width of 4 centred on 5 has an extent of 2 and runs from 3 to 7.
    Vector3 extents() const { return size * 0.5f; }
    Vector3 min() const { return center - size * 0.5f; }
    Vector3 max() const { return center + size * 0.5f; }
};

namespace math {
inline constexpr float PI = 3.14159265358979f;
inline constexpr float DEG2RAD = PI / 180.0f;
inline constexpr float RAD2DEG = 57.29578f;
inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    // Lerp(10, 20, 0.25) is 12.5, and a t of 2 gives 20.
    return a + (b - a) * Clamp01(t);
}
// v turned counter-clockwise by `degrees` about the origin.
inline Vector2 Rotate(Vector2 v, float degrees) {
    // std::cos and std::sin take radians. Turning (1, 0) by 90 degrees gives about (0, 1).
    float r = degrees * DEG2RAD;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
inline float MoveTowards(float cur, float target, float maxDelta) {
    // Returning the target itself prevents overshoot and lets callers test for arrival with ==.
    // With a maxDelta of 3, going from 0 to 10 gives 3, and from 9 to 10 gives exactly 10.
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}
} // namespace math

} // namespace engine
