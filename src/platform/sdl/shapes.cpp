/*
 * Turns shapes into something SDL can draw, along two separate paths. On the first,
 * RoundedRectOutline lists a shape's corner points, ClipConvex, PieOfConvex and Rotate can reshape
 * such a list, and FillPolygon appends it to a mesh as triangles with an optional soft fringe. On
 * the second, RoundedRectCoverage writes one byte of opacity per pixel, which ShapeCache bakes
 * into a texture. Nothing is remembered between calls: results go into the caller's buffers, which
 * are emptied first, except the mesh, which grows. Coordinates have y pointing down, so a positive
 * signed area means clockwise on screen.
 */
#include "platform/sdl/shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::sdl::shapes {
namespace {

using engine::Vec2;

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
constexpr float HALF_PI = 0.5f * std::numbers::pi_v<float>;

Vec2 operator+(Vec2 _a, Vec2 _b) noexcept { return {_a.x + _b.x, _a.y + _b.y}; }
Vec2 operator-(Vec2 _a, Vec2 _b) noexcept { return {_a.x - _b.x, _a.y - _b.y}; }
Vec2 operator*(Vec2 _a, float _s) noexcept { return {_a.x * _s, _a.y * _s}; }
float Dot(Vec2 _a, Vec2 _b) noexcept { return _a.x * _b.x + _a.y * _b.y; }
float Cross(Vec2 _a, Vec2 _b) noexcept { return _a.x * _b.y - _a.y * _b.x; }

// Angle of a direction measured clockwise on screen from straight up, in [0, 2 pi).
float AngleFromTop(Vec2 _d) noexcept {
  // Swapping the arguments and negating y puts zero at straight up: (0, -1) gives 0 and (1, 0), to
  // the right, gives a quarter turn.
  float a = std::atan2(_d.x, -_d.y);
  if (a < 0.0f) a += TWO_PI;
  return a;
}

// Where a ray from a point inside a convex polygon leaves it.
Vec2 RayExit(const std::vector<Vec2>& _polygon, Vec2 _from, Vec2 _direction) noexcept {
  // Negative means that no edge has been hit yet; if that lasts, the starting point itself is
  // returned.
  float best = -1.0f;
  const size_t n = _polygon.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = _polygon[i];
    const Vec2 e = _polygon[(i + 1) % n] - a;
    const float denom = Cross(_direction, e);
    if (std::fabs(denom) < 1e-9f) continue;
    const Vec2 ac = a - _from;
    // Solves _from + t * _direction = a + s * e, so t is the distance along the ray and s the
    // place on the edge, from 0 to 1. The slack on s keeps a ray through a vertex from slipping
    // between its two edges.
    const float t = Cross(ac, e) / denom;
    const float s = Cross(ac, _direction) / denom;
    if (t > 1e-6f && s >= -1e-4f && s <= 1.0f + 1e-4f && (best < 0.0f || t < best)) best = t;
  }
  return best < 0.0f ? _from : _from + _direction * best;
}

}  // namespace

int ArcSegments(float _radiusPixels) noexcept {
  // Written as a negated comparison so that NaN also ends here, before the cast to int below.
  if (!(_radiusPixels > 0.5f)) return 1;
  // About one segment per three pixels of arc keeps the steps below what the eye picks up.
  const int n = static_cast<int>(std::ceil(_radiusPixels * HALF_PI / 3.0f));
  // A radius of 10 has a quarter arc of about 15.7 pixels, hence 6 segments; the upper limit takes
  // over just above a radius of 59.
  return std::clamp(n, 2, 32);
}

void RoundedRectOutline(const engine::Rect& _rect, float _radius, int _segmentsPerCorner, std::vector<Vec2>& _out) {
  _out.clear();
  const float r = std::clamp(_radius, 0.0f, 0.5f * std::min(_rect.w, _rect.h));
  const float left = _rect.x;
  const float top = _rect.y;
  const float right = _rect.x + _rect.w;
  const float bottom = _rect.y + _rect.h;
  if (r <= 0.0f) {
    _out.insert(_out.end(), {Vec2{left, top}, Vec2{right, top}, Vec2{right, bottom}, Vec2{left, bottom}});
    return;
  }
  const int segments = std::max(1, _segmentsPerCorner);
  // Corner centres in clockwise order with the angle (y down) where each arc begins.
  const Vec2 centres[4] = {{left + r, top + r}, {right - r, top + r}, {right - r, bottom - r}, {left + r, bottom - r}};
  // The first arc runs from the left side (cosine -1) up to the top side (sine -1), and the others
  // follow clockwise. When the radius is half a side, one arc ends where the next begins;
  // FillPolygon drops such repeated points.
  const float starts[4] = {std::numbers::pi_v<float>, 1.5f * std::numbers::pi_v<float>, 0.0f, HALF_PI};
  _out.reserve(static_cast<size_t>(4 * (segments + 1)));
  for (int c = 0; c < 4; ++c) {
    for (int k = 0; k <= segments; ++k) {
      const float a = starts[c] + HALF_PI * static_cast<float>(k) / static_cast<float>(segments);
      _out.push_back({centres[c].x + r * std::cos(a), centres[c].y + r * std::sin(a)});
    }
  }
}

// Keeps the side where the dot product with _normal is at most _limit. A polygon wholly on the
// other side ends up empty.
void ClipConvex(std::vector<Vec2>& _polygon, Vec2 _normal, float _limit) {
  if (_polygon.empty()) return;
  std::vector<Vec2> out;
  out.reserve(_polygon.size() + 2);
  const size_t n = _polygon.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = _polygon[i];
    const Vec2 b = _polygon[(i + 1) % n];
    const float da = Dot(a, _normal) - _limit;
    const float db = Dot(b, _normal) - _limit;
    if (da <= 0.0f) out.push_back(a);
    // Both comparisons are strict because a vertex exactly on the line was already kept above and
    // would otherwise be added twice.
    if ((da < 0.0f && db > 0.0f) || (da > 0.0f && db < 0.0f)) {
      // With da = -1 and db = 3, t is 0.25: the crossing lies a quarter of the way from a to b.
      const float t = da / (da - db);
      out.push_back(a + (b - a) * t);
    }
  }
  _polygon.swap(out);
}

// The slice starts straight up and grows clockwise. _centre has to lie inside the polygon, since
// both straight cuts are found by following rays out of it.
void PieOfConvex(const std::vector<Vec2>& _polygon, Vec2 _centre, float _fraction, std::vector<Vec2>& _out) {
  _out.clear();
  if (_polygon.size() < 3 || !(_fraction > 0.0f)) return;
  if (_fraction >= 1.0f) {
    _out = _polygon;
    return;
  }
  const float sweep = _fraction * TWO_PI;
  struct Sample {
    float angle;
    Vec2 point;
  };
  std::vector<Sample> inside;
  inside.reserve(_polygon.size());
  constexpr float EDGE = 1e-5f;
  for (const Vec2 p : _polygon) {
    const Vec2 d = p - _centre;
    if (Dot(d, d) < 1e-12f) continue;
    const float a = AngleFromTop(d);
    // Vertices on either cut are left out, as RayExit supplies those points itself.
    if (a > EDGE && a < sweep - EDGE) inside.push_back({a, p});
  }
  std::sort(inside.begin(), inside.end(), [](const Sample& _a, const Sample& _b) { return _a.angle < _b.angle; });
  // The centre comes first so that a fan from the first point, as in FillPolygon, still covers a
  // slice of more than half a turn, which is not convex. A quarter of a square gives four points:
  // centre, top middle, top right corner, right middle.
  _out.push_back(_centre);
  _out.push_back(RayExit(_polygon, _centre, {0.0f, -1.0f}));
  for (const Sample& s : inside) _out.push_back(s.point);
  _out.push_back(RayExit(_polygon, _centre, {std::sin(sweep), -std::cos(sweep)}));
}

void Rotate(std::vector<Vec2>& _points, Vec2 _centre, float _degrees) noexcept {
  if (_degrees == 0.0f) return;
  const float a = _degrees * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(a);
  const float s = std::sin(a);
  for (Vec2& p : _points) {
    const Vec2 d = p - _centre;
    // With y down, positive degrees turn clockwise: (1, 0) turned by 90 becomes (0, 1).
    p = {_centre.x + d.x * c - d.y * s, _centre.y + d.x * s + d.y * c};
  }
}

// ShapeCache::Layout takes its edge from here and RoundedRectCoverage its span, so both agree on
// which rows and columns must survive a cut.
int RoundedRectCornerSpan(int _width, int _height, float _radius) noexcept {
  if (_width <= 0 || _height <= 0) return 0;
  const float r = std::clamp(_radius, 0.0f, 0.5f * static_cast<float>(std::min(_width, _height)));
  if (r <= 0.0f) return 0;
  return std::min({static_cast<int>(std::ceil(r)), _width, _height});
}

void RoundedRectCoverage(int _width, int _height, float _radius, std::vector<uint8_t>& _out) {
  RoundedRectCoverage(_width, _height, _radius, _out, 0, 0);
}

void RoundedRectCoverage(int _width, int _height, float _radius, std::vector<uint8_t>& _out, int _cutColumns, int _cutRows) {
  _out.clear();
  if (_width <= 0 || _height <= 0) return;
  // Only the corner squares hold pixels the arcs cut; the rest stays whole.
  const int span = RoundedRectCornerSpan(_width, _height, _radius);
  // Cuts come only from between the corner spans. The inner max matters for odd sizes: a width of
  // 5 with radius 2.5 has a span of 3, and 5 - 6 would be negative.
  const int cutColumns = std::clamp(_cutColumns, 0, std::max(0, _width - 2 * span));
  const int cutRows = std::clamp(_cutRows, 0, std::max(0, _height - 2 * span));
  const int outWidth = _width - cutColumns;
  const int outHeight = _height - cutRows;
  _out.assign(static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight), 255);
  if (span == 0) return;
  const float w = static_cast<float>(_width);
  const float h = static_cast<float>(_height);
  const float r = std::clamp(_radius, 0.0f, 0.5f * std::min(w, h));
  const auto corner = [&](float _x, float _y) {
    // The signed distance from the outline (negative inside): the straight sides count too, so
    // a pixel beside a tiny arc is still whole.
    const float qx = std::fabs(_x - 0.5f * w) - (0.5f * w - r);
    const float qy = std::fabs(_y - 0.5f * h) - (0.5f * h - r);
    const float ox = std::max(qx, 0.0f);
    const float oy = std::max(qy, 0.0f);
    const float outside = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
    // A pixel whose centre is on the outline is half covered.
    const float covered = std::clamp(0.5f - outside, 0.0f, 1.0f);
    // With radius 8, the pixel at (2, 2) has its centre 0.22 inside the arc, so it is 0.72 covered
    // and gets 184.
    return static_cast<uint8_t>(std::lround(covered * 255.0f));
  };
  for (int outY = 0; outY < outHeight; ++outY) {
    // The rows past the cut are the whole rectangle's last ones.
    const int y = outY < outHeight - span ? outY : outY + cutRows;
    const bool top = y < span;
    const bool bottom = y >= _height - span;
    if (!top && !bottom) continue;
    uint8_t* row = _out.data() + static_cast<size_t>(outY) * static_cast<size_t>(outWidth);
    const float cy = static_cast<float>(y) + 0.5f;
    for (int x = 0; x < span; ++x) {
      row[x] = std::min(row[x], corner(static_cast<float>(x) + 0.5f, cy));
      const int mirror = _width - 1 - x;
      // For a width of 100 with 60 columns cut, the last column, 99, is stored at 39.
      uint8_t& out = row[mirror - cutColumns];
      out = std::min(out, corner(static_cast<float>(mirror) + 0.5f, cy));
    }
  }
}

float SignedArea2(const std::vector<Vec2>& _points) noexcept {
  float area = 0.0f;
  const size_t n = _points.size();
  for (size_t i = 0; i < n; ++i) area += Cross(_points[i], _points[(i + 1) % n]);
  return area;
}

void FillPolygon(const std::vector<Vec2>& _points, const std::vector<engine::Color>& _colors, float _fringe, Mesh& _mesh) {
  // Points closer than this would give edges without a direction.
  constexpr float SAME = 1e-3f;
  std::vector<Vec2> pts;
  std::vector<engine::Color> cols;
  pts.reserve(_points.size());
  cols.reserve(_points.size());
  for (size_t i = 0; i < _points.size(); ++i) {
    if (!pts.empty()) {
      const Vec2 d = _points[i] - pts.back();
      if (Dot(d, d) < SAME * SAME) continue;
    }
    pts.push_back(_points[i]);
    // A short colour list repeats its last colour; points and colours are dropped together so that
    // their indices keep matching.
    cols.push_back(i < _colors.size() ? _colors[i] : (_colors.empty() ? engine::Color{} : _colors.back()));
  }
  // The outline is closed, so trailing points that coincide with the first are duplicates too.
  while (pts.size() > 1) {
    const Vec2 d = pts.back() - pts.front();
    if (Dot(d, d) >= SAME * SAME) break;
    pts.pop_back();
    cols.pop_back();
  }
  const size_t n = pts.size();
  if (n < 3) return;
  const float area = SignedArea2(pts);
  if (std::fabs(area) < 1e-6f) return;

  // The mesh may already hold other shapes, so indices count from its present end; its colours
  // must be as many as its positions.
  const int base = static_cast<int>(_mesh.positions.size());
  if (!(_fringe > 0.0f)) {
    _mesh.positions.insert(_mesh.positions.end(), pts.begin(), pts.end());
    _mesh.colors.insert(_mesh.colors.end(), cols.begin(), cols.end());
    for (size_t i = 1; i + 1 < n; ++i) {
      _mesh.indices.insert(_mesh.indices.end(), {base, base + static_cast<int>(i), base + static_cast<int>(i) + 1});
    }
    return;
  }

  // Outward normal of each edge (i -> i + 1).
  std::vector<Vec2> normals(n);
  const bool clockwise = area > 0.0f;
  for (size_t i = 0; i < n; ++i) {
    Vec2 d = pts[(i + 1) % n] - pts[i];
    // Cannot be zero, because neighbours closer than SAME were removed, including across the wrap.
    const float len = std::sqrt(Dot(d, d));
    d = d * (1.0f / len);
    normals[i] = clockwise ? Vec2{d.y, -d.x} : Vec2{-d.y, d.x};
  }
  // The fill shrinks by half the fringe and the fringe reaches out by the other half, so a
  // shape keeps its size and a rectangle on whole pixels keeps its hard edge.
  const float half = 0.5f * _fringe;
  _mesh.positions.resize(static_cast<size_t>(base) + 2 * n);
  _mesh.colors.resize(static_cast<size_t>(base) + 2 * n);
  for (size_t i = 0; i < n; ++i) {
    const Vec2 n0 = normals[(i + n - 1) % n];
    const Vec2 n1 = normals[i];
    // Dividing the mean normal by its squared length moves both adjoining edges by a full unit: at
    // a square corner (-0.5, -0.5) becomes (-1, -1). The cap applies to corners sharper than 60
    // degrees.
    Vec2 m = (n0 + n1) * 0.5f;
    const float d2 = Dot(m, m);
    // The miter grows as the corner sharpens; capped so a thin wedge grows no spike.
    m = d2 > 1e-6f ? m * std::min(1.0f / d2, 4.0f) : Vec2{};
    const size_t inner = static_cast<size_t>(base) + i;
    const size_t outer = inner + n;
    _mesh.positions[inner] = pts[i] - m * half;
    _mesh.positions[outer] = pts[i] + m * half;
    _mesh.colors[inner] = cols[i];
    // Keeps the colour and drops only the opacity, so the fringe fades without shifting towards
    // black.
    _mesh.colors[outer] = engine::Color{cols[i].r, cols[i].g, cols[i].b, 0.0f};
  }
  const int nn = static_cast<int>(n);
  for (int i = 1; i + 1 < nn; ++i) _mesh.indices.insert(_mesh.indices.end(), {base, base + i, base + i + 1});
  for (int i = 0; i < nn; ++i) {
    const int j = (i + 1) % nn;
    // Two triangles per edge join the inner ring, stored first, to the outer ring n places later.
    // A square thus takes 2 + 8 triangles.
    _mesh.indices.insert(_mesh.indices.end(), {base + i, base + j, base + nn + j, base + i, base + nn + j, base + nn + i});
  }
}

}  // namespace platform::sdl::shapes
