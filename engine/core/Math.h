// Small value types of the engine: vectors, colours, rectangles and a 2D affine transform.
#pragma once

#include <algorithm>
#include <cmath>

namespace Tilora::Engine {

struct Vec2 {
  float x = 0.f, y = 0.f;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  // Compares exactly, so values that differ only by rounding are unequal.
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0.f, y = 0.f, z = 0.f;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0.f) : x(x_), y(y_), z(z_) {}
  // Not explicit, so a Vec2 converts by itself where a Vec3 is expected.
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0.f) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  constexpr Vec2 xy() const { return {x, y}; }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  // t is not clamped: 0 gives a, 1 gives b, and values outside that range extrapolate.
  static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
  static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
};

struct Color {
  // Opaque white by default, which leaves the other colour unchanged in operator*.
  float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  static Color Lerp(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  // "#RRGGBB" or "#RRGGBBAA" (the '#' optional); false when the text is not such a colour.
  static bool TryParseHtml(const char* text, Color& out);
};

// Axis-aligned box in world units.
struct Bounds {
  // A default box is the single point at the origin, not an empty box. Nothing sorts the corners,
  // and with min above max on an axis Contains is false for every point.
  Vec2 min, max;
  constexpr Vec2 center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
  constexpr Vec2 size() const { return {max.x - min.x, max.y - min.y}; }
  constexpr bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// 2D affine transform: [a c tx; b d ty].
struct Affine {
  // The defaults form the identity.
  float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;
  // Scales first, then rotates, then moves. With t (5, 0), 90 degrees and scale (2, 1), the point
  // (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
  static Affine TRS(Vec2 t, float degrees, Vec2 s) {
    float r = degrees * 3.14159265358979f / 180.f;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
  }
  // The right operand applies first, so a child's world transform is parent * local.
  Affine operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // Leaves out the translation, as fits directions and offsets.
  Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  Affine Inverse() const {
    float det = a * d - b * c;
    // A collapsed transform, such as one with a zero scale, cannot be inverted; the identity is
    // returned instead of dividing by almost zero.
    if (std::fabs(det) < 1e-12f) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The new translation is the old one put through the inverted matrix and negated: scale 2 with
    // tx 6 gives -3.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  // A length, hence never negative: a mirrored axis shows only in the sign of the determinant.
  float ScaleX() const { return std::sqrt(a * a + b * b); }
  float ScaleY() const { return std::sqrt(c * c + d * d); }
  // The direction of the transformed x axis, between -180 and 180, so a turn of 270 reads as -90.
  float RotationDegrees() const { return std::atan2(b, a) * 180.f / 3.14159265358979f; }
};

// The world box enclosing a local rectangle placed by `xform`.
inline Bounds TransformBounds(const Affine& xform, Bounds local) {
  const Vec2 pts[4] = {local.min, {local.max.x, local.min.y}, {local.min.x, local.max.y}, local.max};
  // Starts from a real corner, because a default box would pull the origin into the result.
  Bounds b{xform.Apply(pts[0]), xform.Apply(pts[0])};
  // Rotation can make any corner the outermost: a unit square turned by 45 degrees needs a box
  // about 1.41 wide.
  for (const Vec2& p : pts) {
    Vec2 q = xform.Apply(p);
    b.min = {std::min(b.min.x, q.x), std::min(b.min.y, q.y)};
    b.max = {std::max(b.max.x, q.x), std::max(b.max.y, q.y)};
  }
  return b;
}

inline float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float MoveTowards(float cur, float target, float maxDelta) {
  // Lands exactly on the target instead of overshooting: with a step of 0.25 towards 1, 0.5 gives
  // 0.75 and 0.9 gives 1.
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + (target > cur ? maxDelta : -maxDelta);
}

}  // namespace Tilora::Engine
