// Pixels and the painter that fills shapes into them.
//
// A Canvas holds premultiplied RGBA floats, so layers blend without fringes and a canvas can be
// drawn onto another. The painter maps shape coordinates to pixels with a uniform scale and an
// offset: the same drawing code makes a 320-pixel model part and a 128-pixel icon.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "art/shape.h"

namespace artgen {

// A straight (not premultiplied) colour, channels 0 to 1.
struct Rgba {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;
};

// "#RRGGBB" or "#RRGGBBAA"; asserts on anything else, since every colour is written in the code.
[[nodiscard]] Rgba Hex(const char* _hex);
[[nodiscard]] Rgba Mix(Rgba _a, Rgba _b, float _t) noexcept;
[[nodiscard]] Rgba WithAlpha(Rgba _c, float _a) noexcept;
// Towards white / towards a deep plum (darker shades keep a warm tint instead of going grey).
[[nodiscard]] Rgba Lighter(Rgba _c, float _t) noexcept;
[[nodiscard]] Rgba Darker(Rgba _c, float _t) noexcept;
// Turns the hue by `_degrees` and scales saturation and lightness (HSL).
[[nodiscard]] Rgba Shift(Rgba _c, float _degrees, float _saturation = 1.0f, float _lightness = 1.0f) noexcept;
// HSL saturation, 0 to 1.
[[nodiscard]] float Saturation(Rgba _c) noexcept;
[[nodiscard]] std::string ToHex(Rgba _c);

class Canvas {
 public:
  Canvas() = default;
  Canvas(int _width, int _height);

  [[nodiscard]] int width() const noexcept { return m_width; }
  [[nodiscard]] int height() const noexcept { return m_height; }
  // Premultiplied r, g, b, a of a pixel.
  [[nodiscard]] const float* At(int _x, int _y) const noexcept { return &m_px[(static_cast<size_t>(_y) * m_width + _x) * 4]; }
  [[nodiscard]] float* At(int _x, int _y) noexcept { return &m_px[(static_cast<size_t>(_y) * m_width + _x) * 4]; }

  // Source-over blend of a premultiplied colour scaled by `_coverage`.
  void Blend(int _x, int _y, const float _premultiplied[4], float _coverage) noexcept;
  // Every opaque part turned to one colour, the edge's coverage kept.
  [[nodiscard]] Canvas Tinted(Rgba _colour) const;

  // The smallest rectangle holding every pixel with alpha above `_threshold`; empty canvases
  // give a 1 x 1 box at the origin so that every sprite has a size.
  struct Bounds {
    int x = 0;
    int y = 0;
    int w = 1;
    int h = 1;
  };
  [[nodiscard]] Bounds OpaqueBounds(float _threshold = 1.0f / 255.0f) const;
  [[nodiscard]] Canvas Crop(int _x, int _y, int _w, int _h) const;

  // Straight-alpha RGBA bytes, row by row, as PNG wants them.
  [[nodiscard]] std::vector<uint8_t> ToRgba8() const;

 private:
  int m_width = 0;
  int m_height = 0;
  std::vector<float> m_px;
};

// What fills a shape: one colour, or a gradient between two points (linear) or from a centre
// out to a radius (radial), in shape coordinates.
struct Brush {
  enum class Kind { SOLID, LINEAR, RADIAL };
  Kind kind = Kind::SOLID;
  Rgba from{};
  Rgba to{};
  P p0{};
  P p1{};
  float radius = 1.0f;

  static Brush Solid(Rgba _c) { return Brush{.kind = Kind::SOLID, .from = _c, .to = _c}; }
  static Brush Linear(P _p0, Rgba _c0, P _p1, Rgba _c1) {
    return Brush{.kind = Kind::LINEAR, .from = _c0, .to = _c1, .p0 = _p0, .p1 = _p1};
  }
  static Brush Radial(P _centre, float _radius, Rgba _inner, Rgba _outer) {
    return Brush{.kind = Kind::RADIAL, .from = _inner, .to = _outer, .p0 = _centre, .radius = _radius};
  }
  [[nodiscard]] Rgba At(P _p) const noexcept;
};

struct FillOptions {
  // Width of the edge's fade in pixels: 1 is a crisp anti-aliased edge, more is a soft glow.
  float soft = 1.0f;
  float opacity = 1.0f;
  // Only where this shape is (its own edge anti-aliased too).
  const Shape* clip = nullptr;
};

class Painter {
 public:
  // Shape point p lands on pixel p * scale + offset. `_resolution` is the output's pixels per
  // pixel of the full-size art (1 for a model, less for an icon): outlines and soft edges follow
  // it, so a smaller copy looks the same, only smaller.
  explicit Painter(Canvas& _canvas, float _scale = 1.0f, P _offset = {}, float _resolution = 0.0f)
      : m_canvas(&_canvas), m_scale(_scale), m_offset(_offset), m_resolution(_resolution > 0.0f ? _resolution : _scale) {}

  [[nodiscard]] Canvas& canvas() noexcept { return *m_canvas; }
  [[nodiscard]] float scale() const noexcept { return m_scale; }
  [[nodiscard]] P offset() const noexcept { return m_offset; }
  [[nodiscard]] float resolution() const noexcept { return m_resolution; }
  // Where a shape point lands, in pixels.
  [[nodiscard]] P ToPixel(P _p) const noexcept { return _p * m_scale + m_offset; }

  // A painter drawing in another unit: its point p is this painter's `_origin` + p * `_scale`.
  [[nodiscard]] Painter Sub(P _origin, float _scale) const noexcept {
    return Painter(*m_canvas, m_scale * _scale, ToPixel(_origin), m_resolution);
  }

  void Fill(const Shape& _shape, const Brush& _brush, const FillOptions& _options = {});
  void Fill(const Shape& _shape, Rgba _colour, const FillOptions& _options = {}) {
    Fill(_shape, Brush::Solid(_colour), _options);
  }

 private:
  Canvas* m_canvas;
  float m_scale;
  P m_offset;
  float m_resolution;
};

}  // namespace artgen
