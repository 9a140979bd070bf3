// Shapes as signed distance functions: negative inside, positive outside, in the units of the
// coordinates they are built in. The painter turns the distance into coverage, so every edge is
// anti-aliased at any scale and shapes combine (union, smooth union, cut, inset) without
// any polygon clipping.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

namespace artgen {

struct P {
  float x = 0.0f;
  float y = 0.0f;
};

inline P operator+(P _a, P _b) noexcept { return {_a.x + _b.x, _a.y + _b.y}; }
inline P operator-(P _a, P _b) noexcept { return {_a.x - _b.x, _a.y - _b.y}; }
inline P operator*(P _a, float _s) noexcept { return {_a.x * _s, _a.y * _s}; }
[[nodiscard]] P Lerp(P _a, P _b, float _t) noexcept;
[[nodiscard]] float Length(P _p) noexcept;
// The point at `_degrees` (0 = right, 90 = down: y points down as on screen) and `_radius` from `_c`.
[[nodiscard]] P Polar(P _c, float _radius, float _degrees) noexcept;

// A bounding box; the painter visits only the pixels inside it.
struct Box {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
  [[nodiscard]] float width() const noexcept { return x1 - x0; }
  [[nodiscard]] float height() const noexcept { return y1 - y0; }
  [[nodiscard]] P centre() const noexcept { return {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f}; }
};

class Shape {
 public:
  using Sdf = std::function<float(P)>;
  Shape() = default;
  Shape(Sdf _sdf, Box _box) : m_sdf(std::move(_sdf)), m_box(_box) {}

  [[nodiscard]] float operator()(P _p) const { return m_sdf(_p); }
  [[nodiscard]] const Box& box() const noexcept { return m_box; }
  [[nodiscard]] bool empty() const noexcept { return !m_sdf; }

 private:
  Sdf m_sdf;
  Box m_box;
};

// ---- primitives

[[nodiscard]] Shape Circle(P _c, float _r);
[[nodiscard]] Shape Ellipse(P _c, float _rx, float _ry, float _degrees = 0.0f);
// A rectangle centred on `_c` with half sizes `_hx`, `_hy` and corner radius `_r`.
[[nodiscard]] Shape RoundRect(P _c, float _hx, float _hy, float _r, float _degrees = 0.0f);
// A segment with round ends, `_r` thick on each side.
[[nodiscard]] Shape Capsule(P _a, P _b, float _r);
// A capsule whose radius runs from `_ra` at `_a` to `_rb` at `_b`.
[[nodiscard]] Shape Tapered(P _a, P _b, float _ra, float _rb);
[[nodiscard]] Shape Polygon(std::vector<P> _points);
// A polygon grown by `_round`, which rounds its corners.
[[nodiscard]] Shape RoundPolygon(std::vector<P> _points, float _round);
// A stroke along a polyline, `_r` thick on each side.
[[nodiscard]] Shape Stroke(std::vector<P> _points, float _r);
// A stroke along a quadratic or cubic curve.
[[nodiscard]] Shape QuadStroke(P _a, P _control, P _b, float _r);
[[nodiscard]] Shape CubicStroke(P _a, P _c1, P _c2, P _b, float _r);
// A closed smooth blob through the points (a Catmull-Rom loop).
[[nodiscard]] Shape Blob(const std::vector<P>& _points);
// A star with `_n` points, the first pointing at `_degrees` (-90: up).
[[nodiscard]] Shape Star(P _c, float _outer, float _inner, int _n, float _degrees = -90.0f, float _round = 0.0f);
[[nodiscard]] Shape Ring(P _c, float _r, float _halfWidth);
[[nodiscard]] Shape Heart(P _c, float _size);
// A cog wheel: a disc of radius `_r` with `_teeth` teeth `_tooth` long.
[[nodiscard]] Shape Gear(P _c, float _r, float _tooth, int _teeth, float _degrees = 0.0f);
// An egg standing on its broad end.
[[nodiscard]] Shape Egg(P _c, float _rx, float _ry);
// A zig-zag bolt from `_a` to `_b` with `_kinks` bends `_amp` to each side.
[[nodiscard]] Shape Bolt(P _a, P _b, float _amp, int _kinks, float _r);
// A flame pointing up, its round base centred on `_c`.
[[nodiscard]] Shape Flame(P _c, float _r, float _height, float _lean = 0.0f);
// A teardrop, its round end centred on `_c`, its point up.
[[nodiscard]] Shape Drop(P _c, float _r);

// ---- combinations

[[nodiscard]] Shape Union(const Shape& _a, const Shape& _b);
[[nodiscard]] Shape Union(std::initializer_list<Shape> _shapes);
// A union that melts the shapes together over `_k` units.
[[nodiscard]] Shape SmoothUnion(const Shape& _a, const Shape& _b, float _k);
[[nodiscard]] Shape SmoothUnion(std::initializer_list<Shape> _shapes, float _k);
[[nodiscard]] Shape Intersect(const Shape& _a, const Shape& _b);
[[nodiscard]] Shape Subtract(const Shape& _a, const Shape& _b);
// Grows (`_by` > 0) or shrinks the shape.
[[nodiscard]] Shape Grow(const Shape& _a, float _by);
// The band `_halfWidth` wide on each side of the shape's edge.
[[nodiscard]] Shape Outline(const Shape& _a, float _halfWidth);
[[nodiscard]] Shape Move(const Shape& _a, P _by);
// Rotated about `_pivot`, clockwise on screen.
[[nodiscard]] Shape Rotate(const Shape& _a, P _pivot, float _degrees);
// Mirrored about the vertical line x = `_axis`.
[[nodiscard]] Shape MirrorX(const Shape& _a, float _axis);
// The shape and its mirror image about x = `_axis`.
[[nodiscard]] Shape Symmetric(const Shape& _a, float _axis);

}  // namespace artgen
