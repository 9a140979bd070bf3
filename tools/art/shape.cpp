/*
 * Each function here builds a Shape from two matching halves: a closure that gives the signed
 * distance at a point, and a box that bounds the result. Closures capture their inputs by value
 * and combinations copy their operands, so a Shape stays usable after its ingredients are gone.
 * The painter visits only pixels inside the box, so a change to a distance formula that moves the
 * edge outward needs the same change in the box. Curved outlines are first sampled into points,
 * then handed to Stroke or Polygon, and the richer figures are put together from the simpler ones.
 */
#include "art/shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace artgen {
namespace {

constexpr float DEG = std::numbers::pi_v<float> / 180.0f;

float Dot(P _a, P _b) noexcept { return _a.x * _b.x + _a.y * _b.y; }

P RotateP(P _p, float _radians) noexcept {
  const float c = std::cos(_radians);
  const float s = std::sin(_radians);
  return {_p.x * c - _p.y * s, _p.x * s + _p.y * c};
}

Box Grown(Box _b, float _by) noexcept { return {_b.x0 - _by, _b.y0 - _by, _b.x1 + _by, _b.y1 + _by}; }

Box Around(P _c, float _hx, float _hy) noexcept { return {_c.x - _hx, _c.y - _hy, _c.x + _hx, _c.y + _hy}; }

// Needs at least one point. It starts from the first point because a default Box sits at the
// origin and would stretch the result to include it.
Box BoxOf(const std::vector<P>& _points) noexcept {
  Box b{_points.front().x, _points.front().y, _points.front().x, _points.front().y};
  for (const P& p : _points) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

Box Merge(const Box& _a, const Box& _b) noexcept {
  return {std::min(_a.x0, _b.x0), std::min(_a.y0, _b.y0), std::max(_a.x1, _b.x1), std::max(_a.y1, _b.y1)};
}

// The box of a box turned about a pivot.
Box Turned(const Box& _b, P _pivot, float _radians) {
  // All four corners are turned and boxed again, so the result stays axis-aligned and can only be
  // looser than the turned box. A 2 by 2 square turned 45 degrees about its centre gets a box
  // about 2.83 wide.
  std::vector<P> corners;
  for (P c : {P{_b.x0, _b.y0}, P{_b.x1, _b.y0}, P{_b.x0, _b.y1}, P{_b.x1, _b.y1}}) {
    corners.push_back(_pivot + RotateP(c - _pivot, _radians));
  }
  return BoxOf(corners);
}

// Projects the point on the segment and clamps the fraction h to its ends. For a segment from
// (0,0) to (10,0) and the point (13,4), h is 1.3 clamped to 1, and the distance is that of (3,4),
// which is 5. A segment of no length uses h = 0 and measures to _a.
float SegmentDistance(P _p, P _a, P _b) noexcept {
  const P pa = _p - _a;
  const P ba = _b - _a;
  const float len2 = Dot(ba, ba);
  const float h = len2 > 0.0f ? std::clamp(Dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
  return Length(pa - ba * h);
}

// Exact distance to a closed polygon, signed by the crossing number.
float PolygonDistance(const std::vector<P>& _v, P _p) noexcept {
  // Squared distances are compared through the loop, with one square root at the end. The list
  // must not be empty.
  float d = Dot(_p - _v[0], _p - _v[0]);
  float s = 1.0f;
  // j trails i and starts at the last vertex, so the closing edge is measured too.
  for (size_t i = 0, j = _v.size() - 1; i < _v.size(); j = i, ++i) {
    const P e = _v[j] - _v[i];
    const P w = _p - _v[i];
    const float len2 = Dot(e, e);
    const float h = len2 > 0.0f ? std::clamp(Dot(w, e) / len2, 0.0f, 1.0f) : 0.0f;
    const P b = w - e * h;
    d = std::min(d, Dot(b, b));
    // Counts edges crossed by a ray from the point towards +x; the sign flips at each, so an odd
    // count means inside. The three tests are all true for an edge running one way and all false
    // for the other, so winding order doesn't matter. Pairing >= with < keeps a vertex level with
    // the point from being counted twice. Where an outline overlaps itself, a doubly covered area
    // counts as outside.
    const bool c1 = _p.y >= _v[i].y;
    const bool c2 = _p.y < _v[j].y;
    const bool c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// Returns _steps + 1 points, both ends included. _steps must be positive, since zero would divide
// 0 by 0.
std::vector<P> SampleCubic(P _a, P _c1, P _c2, P _b, int _steps) {
  std::vector<P> out;
  for (int i = 0; i <= _steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(_steps);
    const float u = 1.0f - t;
    out.push_back(_a * (u * u * u) + _c1 * (3 * u * u * t) + _c2 * (3 * u * t * t) + _b * (t * t * t));
  }
  return out;
}

}  // namespace

P Lerp(P _a, P _b, float _t) noexcept { return {_a.x + (_b.x - _a.x) * _t, _a.y + (_b.y - _a.y) * _t}; }

float Length(P _p) noexcept { return std::sqrt(_p.x * _p.x + _p.y * _p.y); }

P Polar(P _c, float _radius, float _degrees) noexcept {
  return {_c.x + _radius * std::cos(_degrees * DEG), _c.y + _radius * std::sin(_degrees * DEG)};
}

// ---- primitives

Shape Circle(P _c, float _r) {
  return Shape([=](P _p) { return Length(_p - _c) - _r; }, Around(_c, _r, _r));
}

Shape Ellipse(P _c, float _rx, float _ry, float _degrees) {
  const float a = _degrees * DEG;
  // A close approximation near the edge, which is where coverage is decided.
  Shape::Sdf sdf = [=](P _p) {
    // The point is turned back by the ellipse's angle, so the formula can work on unturned axes;
    // both radii must be above zero.
    const P q = RotateP(_p - _c, -a);
    // k0 is 1 on the edge, and k1 turns the excess into units. With radii 20 and 10 and q =
    // (22,0), k0 is 1.1 and k1 is 0.055, giving 1.1 * 0.1 / 0.055 = 2.
    const float k0 = Length({q.x / _rx, q.y / _ry});
    const float k1 = Length({q.x / (_rx * _rx), q.y / (_ry * _ry)});
    // At the exact centre both lengths are 0 and the division would fail, so the depth to the
    // nearer edge is returned.
    if (k1 <= 0.0f) return -std::min(_rx, _ry);
    return k0 * (k0 - 1.0f) / k1;
  };
  const Box b = Around(_c, _rx, _ry);
  return Shape(std::move(sdf), a == 0.0f ? b : Turned(b, _c, a));
}

Shape RoundRect(P _c, float _hx, float _hy, float _r, float _degrees) {
  const float a = _degrees * DEG;
  // A radius above either half size would turn the inner rectangle inside out, so it is capped
  // there.
  const float r = std::min({_r, _hx, _hy});
  Shape::Sdf sdf = [=](P _p) {
    const P q0 = RotateP(_p - _c, -a);
    // Folds the point into one quadrant and measures from an inner rectangle smaller by r. With
    // half sizes 120 and r 48, the point (120,0) gives q = (48,-72), and 48 + 0 - 48 = 0 puts it
    // on the edge.
    const P q{std::abs(q0.x) - (_hx - r), std::abs(q0.y) - (_hy - r)};
    return Length({std::max(q.x, 0.0f), std::max(q.y, 0.0f)}) + std::min(std::max(q.x, q.y), 0.0f) - r;
  };
  const Box b = Around(_c, _hx, _hy);
  return Shape(std::move(sdf), a == 0.0f ? b : Turned(b, _c, a));
}

Shape Capsule(P _a, P _b, float _r) {
  return Shape([=](P _p) { return SegmentDistance(_p, _a, _b) - _r; }, Grown(BoxOf({_a, _b}), _r));
}

Shape Tapered(P _a, P _b, float _ra, float _rb) {
  Shape::Sdf sdf = [=](P _p) {
    const P pa = _p - _a;
    const P ba = _b - _a;
    const float len2 = Dot(ba, ba);
    const float h = len2 > 0.0f ? std::clamp(Dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
    // The radius is blended at the projected point: from 20 to 7 it is 13.5 halfway. Along slanted
    // sides the value slightly overstates the true distance, but it is still zero on the edge.
    return Length(pa - ba * h) - (_ra + (_rb - _ra) * h);
  };
  return Shape(std::move(sdf), Grown(BoxOf({_a, _b}), std::max(_ra, _rb)));
}

Shape Polygon(std::vector<P> _points) {
  // Taken before the closure moves the points away, which would leave nothing to measure.
  const Box b = BoxOf(_points);
  return Shape([v = std::move(_points)](P _p) { return PolygonDistance(v, _p); }, b);
}

// Growing pushes the sides out as well as rounding the corners, so callers who need an exact size
// must inset their points by _round first.
Shape RoundPolygon(std::vector<P> _points, float _round) { return Grow(Polygon(std::move(_points)), _round); }

Shape Stroke(std::vector<P> _points, float _r) {
  const Box b = Grown(BoxOf(_points), _r);
  Shape::Sdf sdf = [v = std::move(_points), _r](P _p) {
    // A single point skips the loop and gives a disc; an empty list is not allowed.
    float d = Length(_p - v.front());
    for (size_t i = 1; i < v.size(); ++i) d = std::min(d, SegmentDistance(_p, v[i - 1], v[i]));
    return d - _r;
  };
  return Shape(std::move(sdf), b);
}

Shape QuadStroke(P _a, P _control, P _b, float _r) {
  // Raises the quadratic to the same curve in cubic form, with controls two thirds of the way to
  // the single one. Ends (0,0) and (30,0) with control (15,30) give (10,20) and (20,20).
  return CubicStroke(_a, Lerp(_a, _control, 2.0f / 3.0f), Lerp(_b, _control, 2.0f / 3.0f), _b, _r);
}

Shape CubicStroke(P _a, P _c1, P _c2, P _b, float _r) { return Stroke(SampleCubic(_a, _c1, _c2, _b, 20), _r); }

Shape Blob(const std::vector<P>& _points) {
  std::vector<P> outline;
  const size_t n = _points.size();
  for (size_t i = 0; i < n; ++i) {
    // Indices wrap to close the loop. Adding n before subtracting 1 keeps the unsigned index from
    // going below zero when i is 0.
    const P p0 = _points[(i + n - 1) % n];
    const P p1 = _points[i];
    const P p2 = _points[(i + 1) % n];
    const P p3 = _points[(i + 2) % n];
    // Catmull-Rom as a cubic Bezier: the curve passes through every given point.
    const P c1 = p1 + (p2 - p0) * (1.0f / 6.0f);
    const P c2 = p2 - (p3 - p1) * (1.0f / 6.0f);
    std::vector<P> part = SampleCubic(p1, c1, c2, p2, 10);
    // The last sample is dropped because the next piece starts with it; six points therefore give
    // 60 vertices.
    outline.insert(outline.end(), part.begin(), part.end() - 1);
  }
  return Polygon(std::move(outline));
}

Shape Star(P _c, float _outer, float _inner, int _n, float _degrees, float _round) {
  std::vector<P> points;
  for (int i = 0; i < 2 * _n; ++i) {
    // RoundPolygon grows the star again, so the tips are pulled in first: outer 11 with rounding
    // 1.5 places them at 9.5 and they reach 11. The notches are pulled in by half as much.
    const float r = (i % 2 == 0) ? _outer - _round : _inner - _round * 0.5f;
    points.push_back(Polar(_c, r, _degrees + 180.0f * static_cast<float>(i) / static_cast<float>(_n)));
  }
  return _round > 0.0f ? RoundPolygon(std::move(points), _round) : Polygon(std::move(points));
}

Shape Ring(P _c, float _r, float _halfWidth) { return Outline(Circle(_c, _r), _halfWidth); }

Shape Heart(P _c, float _size) {
  const float s = _size;
  const Shape lobes =
      Union(Circle({_c.x - 0.25f * s, _c.y - 0.12f * s}, 0.27f * s), Circle({_c.x + 0.25f * s, _c.y - 0.12f * s}, 0.27f * s));
  const Shape point = RoundPolygon(
      {{_c.x - 0.46f * s, _c.y - 0.02f * s}, {_c.x + 0.46f * s, _c.y - 0.02f * s}, {_c.x, _c.y + 0.40f * s}}, 0.04f * s);
  return SmoothUnion(lobes, point, 0.08f * s);
}

Shape Gear(P _c, float _r, float _tooth, int _teeth, float _degrees) {
  const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(_teeth);
  const float a0 = _degrees * DEG;
  // Half a tooth's width is 0.55 of half the chord between neighbouring tooth centres: radius 100
  // with 12 teeth gives about 14.2.
  const float hy = std::max(1.0f, _r * std::sin(step * 0.5f) * 0.55f);
  const float hx = _tooth * 0.5f + 2.0f;
  // With hx this runs the tooth from _r - 4 to _r + _tooth. The sunken root overlaps the disc,
  // whose edge curves away from the tooth's flat end.
  const float cx = _r + _tooth * 0.5f - 2.0f;
  const float rr = std::min(hx, hy) * 0.5f;
  Shape::Sdf sdf = [=](P _p) {
    const P q = _p - _c;
    const float disc = Length(q) - _r;
    // Only the nearest tooth is measured, whatever the number of teeth. k may be negative, which
    // is harmless because whole steps repeat around the circle.
    const float k = std::round((std::atan2(q.y, q.x) - a0) / step);
    // Into the frame of the nearest tooth, which points along +x.
    const P t = RotateP(q, -(a0 + k * step));
    const P e{std::abs(t.x - cx) - (hx - rr), std::abs(t.y) - (hy - rr)};
    const float tooth = Length({std::max(e.x, 0.0f), std::max(e.y, 0.0f)}) + std::min(std::max(e.x, e.y), 0.0f) - rr;
    return std::min(disc, tooth);
  };
  const float reach = _r + _tooth;
  return Shape(std::move(sdf), Around(_c, reach, reach));
}

Shape Egg(P _c, float _rx, float _ry) {
  std::vector<P> points;
  constexpr int N = 72;
  for (int i = 0; i < N; ++i) {
    const float t = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / N;
    const float s = std::sin(t);  // +1 at the bottom: y points down
    // Broad below, narrower above, and the top a little higher than an ellipse's.
    const float widen = 1.0f + 0.10f * s;
    const float y = s < 0.0f ? s * (1.0f + 0.06f * -s) : s;
    points.push_back({_c.x + _rx * std::cos(t) * widen, _c.y + _ry * y});
  }
  return Polygon(std::move(points));
}

Shape Bolt(P _a, P _b, float _amp, int _kinks, float _r) {
  std::vector<P> points{_a};
  const P d = _b - _a;
  const float len = Length(d);
  // Unit normal to the bolt; coinciding ends get a zero normal instead of a division by zero.
  const P n = len > 0.0f ? P{-d.y / len, d.x / len} : P{0.0f, 0.0f};
  for (int i = 1; i <= _kinks; ++i) {
    // Bends are evenly spaced between the ends: three fall at 1/4, 1/2 and 3/4, on alternating
    // sides.
    const float t = static_cast<float>(i) / static_cast<float>(_kinks + 1);
    const float side = (i % 2 == 1) ? 1.0f : -1.0f;
    points.push_back(Lerp(_a, _b, t) + n * (_amp * side));
  }
  points.push_back(_b);
  return Stroke(std::move(points), _r);
}

Shape Flame(P _c, float _r, float _height, float _lean) {
  const P tip{_c.x + _lean, _c.y - _height};
  // The points must stay in order around the outline, since Blob joins neighbours. The tip takes
  // the full lean and the shoulders about half, so the base stays put while the flame bends.
  return Blob({{_c.x, _c.y + _r},
               {_c.x + _r * 0.95f, _c.y + _r * 0.1f},
               {_c.x + _r * 0.55f + _lean * 0.4f, _c.y - _height * 0.45f},
               tip,
               {_c.x - _r * 0.45f + _lean * 0.5f, _c.y - _height * 0.5f},
               {_c.x - _r * 0.95f, _c.y + _r * 0.1f}});
}

Shape Drop(P _c, float _r) {
  const Shape point =
      Polygon({{_c.x - _r * 0.72f, _c.y - _r * 0.45f}, {_c.x + _r * 0.72f, _c.y - _r * 0.45f}, {_c.x, _c.y - _r * 2.1f}});
  return SmoothUnion(Circle(_c, _r), point, _r * 0.25f);
}

// ---- combinations

Shape Union(const Shape& _a, const Shape& _b) {
  return Shape([a = _a, b = _b](P _p) { return std::min(a(_p), b(_p)); }, Merge(_a.box(), _b.box()));
}

Shape Union(std::initializer_list<Shape> _shapes) {
  // The list's own storage ends with the call, so the shapes are copied for the closure to keep.
  // The list must hold at least one.
  std::vector<Shape> all(_shapes);
  Box box = all.front().box();
  for (const Shape& s : all) box = Merge(box, s.box());
  return Shape(
      [all](P _p) {
        float d = all.front()(_p);
        for (size_t i = 1; i < all.size(); ++i) d = std::min(d, all[i](_p));
        return d;
      },
      box);
}

Shape SmoothUnion(const Shape& _a, const Shape& _b, float _k) {
  Shape::Sdf sdf = [a = _a, b = _b, _k](P _p) {
    const float da = a(_p);
    const float db = b(_p);
    // h runs from 0 where _b is nearer to 1 where _a is, and beyond a difference of _k the result
    // is the plain minimum. With both distances 2 and _k 8, h is 0.5 and the result 2 - 8 * 0.25 =
    // 0. That bulge of _k / 4 is the largest possible, hence the box margin. _k must not be zero.
    const float h = std::clamp(0.5f + 0.5f * (db - da) / _k, 0.0f, 1.0f);
    return db + (da - db) * h - _k * h * (1.0f - h);
  };
  return Shape(std::move(sdf), Grown(Merge(_a.box(), _b.box()), _k * 0.25f));
}

Shape SmoothUnion(std::initializer_list<Shape> _shapes, float _k) {
  // Folds from left to right, starting with the first shape. An empty list returns an empty Shape,
  // which must not be evaluated.
  Shape out;
  for (const Shape& s : _shapes) out = out.empty() ? s : SmoothUnion(out, s, _k);
  return out;
}

Shape Intersect(const Shape& _a, const Shape& _b) {
  const Box& x = _a.box();
  const Box& y = _b.box();
  Box box{std::max(x.x0, y.x0), std::max(x.y0, y.y0), std::min(x.x1, y.x1), std::min(x.y1, y.y1)};
  // Boxes that don't meet would give a negative size, so they collapse to a box of zero area.
  if (box.x1 < box.x0 || box.y1 < box.y0) box = {x.x0, x.y0, x.x0, x.y0};
  return Shape([a = _a, b = _b](P _p) { return std::max(a(_p), b(_p)); }, box);
}

Shape Subtract(const Shape& _a, const Shape& _b) {
  // Negating _b turns its outside into its inside. Cutting adds nothing, so the box of _a still
  // fits.
  return Shape([a = _a, b = _b](P _p) { return std::max(a(_p), -b(_p)); }, _a.box());
}

Shape Grow(const Shape& _a, float _by) {
  // Shrinking keeps the old box, which is still large enough and can't turn inside out.
  return Shape([a = _a, _by](P _p) { return a(_p) - _by; }, Grown(_a.box(), std::max(_by, 0.0f)));
}

Shape Outline(const Shape& _a, float _halfWidth) {
  return Shape([a = _a, _halfWidth](P _p) { return std::abs(a(_p)) - _halfWidth; }, Grown(_a.box(), _halfWidth));
}

Shape Move(const Shape& _a, P _by) {
  const Box& b = _a.box();
  return Shape([a = _a, _by](P _p) { return a(_p - _by); }, {b.x0 + _by.x, b.y0 + _by.y, b.x1 + _by.x, b.y1 + _by.y});
}

Shape Rotate(const Shape& _a, P _pivot, float _degrees) {
  const float r = _degrees * DEG;
  // The sample point turns backwards while the box turns forwards; the two signs must stay
  // opposite.
  return Shape([a = _a, _pivot, r](P _p) { return a(_pivot + RotateP(_p - _pivot, -r)); }, Turned(_a.box(), _pivot, r));
}

Shape MirrorX(const Shape& _a, float _axis) {
  const Box& b = _a.box();
  return Shape(
      [a = _a, _axis](P _p) {
        // About the axis 128, x = 200 reads the original at 56. Reflection swaps left and right,
        // so the new box takes its left edge from the old right one.
        return a({2.0f * _axis - _p.x, _p.y});
      },
      {2.0f * _axis - b.x1, b.y0, 2.0f * _axis - b.x0, b.y1});
}

Shape Symmetric(const Shape& _a, float _axis) { return Union(_a, MirrorX(_a, _axis)); }

}  // namespace artgen
