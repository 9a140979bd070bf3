/*
 * Carries colours from hex strings to image bytes. Hex and the HSL helpers work on straight
 * colours. Painter::Fill measures a shape's distance at each pixel centre, turns it into coverage,
 * asks the Brush for a colour, premultiplies it and hands it to Canvas::Blend. A canvas then stays
 * premultiplied until ToRgba8 divides the alpha out again.
 */
#include "art/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace artgen {
namespace {

int HexDigit(char _c) {
  if (_c >= '0' && _c <= '9') return _c - '0';
  if (_c >= 'a' && _c <= 'f') return _c - 'a' + 10;
  if (_c >= 'A' && _c <= 'F') return _c - 'A' + 10;
  return -1;
}

float Clamp01(float _v) noexcept { return std::clamp(_v, 0.0f, 1.0f); }

struct Hsl {
  float h = 0.0f;  // degrees
  float s = 0.0f;
  float l = 0.0f;
};

Hsl ToHsl(Rgba _c) noexcept {
  const float mx = std::max({_c.r, _c.g, _c.b});
  const float mn = std::min({_c.r, _c.g, _c.b});
  Hsl out;
  out.l = (mx + mn) * 0.5f;
  const float d = mx - mn;
  // Greys, black and white leave here with hue and saturation 0, before anything is divided by a
  // spread of zero.
  if (d <= 1e-6f) return out;
  out.s = out.l > 0.5f ? d / (2.0f - mx - mn) : d / (mx + mn);
  if (mx == _c.r) {
    // Adding 6 keeps the hue from going negative: red 1, green 0, blue 0.5 gives -0.5 + 6 = 5.5,
    // which is 330 degrees.
    out.h = (_c.g - _c.b) / d + (_c.g < _c.b ? 6.0f : 0.0f);
  } else if (mx == _c.g) {
    out.h = (_c.b - _c.r) / d + 2.0f;
  } else {
    out.h = (_c.r - _c.g) / d + 4.0f;
  }
  out.h *= 60.0f;
  return out;
}

float HueChannel(float _p, float _q, float _t) noexcept {
  // FromHsl passes a hue moved by a third of a turn at most, so one wrap each way is enough.
  if (_t < 0.0f) _t += 1.0f;
  if (_t > 1.0f) _t -= 1.0f;
  if (_t < 1.0f / 6.0f) return _p + (_q - _p) * 6.0f * _t;
  if (_t < 0.5f) return _q;
  if (_t < 2.0f / 3.0f) return _p + (_q - _p) * (2.0f / 3.0f - _t) * 6.0f;
  return _p;
}

Rgba FromHsl(Hsl _h, float _alpha) noexcept {
  if (_h.s <= 0.0f) return {_h.l, _h.l, _h.l, _alpha};
  const float q = _h.l < 0.5f ? _h.l * (1.0f + _h.s) : _h.l + _h.s - _h.l * _h.s;
  const float p = 2.0f * _h.l - q;
  const float h = _h.h / 360.0f;
  return {HueChannel(p, q, h + 1.0f / 3.0f), HueChannel(p, q, h), HueChannel(p, q, h - 1.0f / 3.0f), _alpha};
}

}  // namespace

Rgba Hex(const char* _hex) {
  const size_t n = std::strlen(_hex);
  if ((n != 7 && n != 9) || _hex[0] != '#') throw std::logic_error(std::string("not a colour: ") + _hex);
  float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  for (size_t i = 0; i < (n - 1) / 2; ++i) {
    const int hi = HexDigit(_hex[1 + 2 * i]);
    const int lo = HexDigit(_hex[2 + 2 * i]);
    if (hi < 0 || lo < 0) throw std::logic_error(std::string("not a colour: ") + _hex);
    c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return {c[0], c[1], c[2], c[3]};
}

Rgba Mix(Rgba _a, Rgba _b, float _t) noexcept {
  return {_a.r + (_b.r - _a.r) * _t, _a.g + (_b.g - _a.g) * _t, _a.b + (_b.b - _a.b) * _t, _a.a + (_b.a - _a.a) * _t};
}

Rgba WithAlpha(Rgba _c, float _a) noexcept { return {_c.r, _c.g, _c.b, _a}; }

Rgba Lighter(Rgba _c, float _t) noexcept { return WithAlpha(Mix(_c, {1.0f, 1.0f, 1.0f, 1.0f}, _t), _c.a); }

Rgba Darker(Rgba _c, float _t) noexcept {
  // Shadows lean towards the palette's text plum, which keeps them soft and warm.
  const Rgba plum{0.16f, 0.11f, 0.24f, 1.0f};
  return WithAlpha(Mix(_c, plum, _t), _c.a);
}

Rgba Shift(Rgba _c, float _degrees, float _saturation, float _lightness) noexcept {
  Hsl h = ToHsl(_c);
  // fmod keeps the sign of its argument, so 360 is added first: hue 10 turned by -14 becomes 356.
  // Turns below -360 could still come out negative.
  h.h = std::fmod(h.h + _degrees + 360.0f, 360.0f);
  h.s = Clamp01(h.s * _saturation);
  h.l = Clamp01(h.l * _lightness);
  return FromHsl(h, _c.a);
}

float Saturation(Rgba _c) noexcept { return ToHsl(_c).s; }

std::string ToHex(Rgba _c) {
  static const char* digits = "0123456789ABCDEF";
  std::string out = "#";
  const float channels[4] = {_c.r, _c.g, _c.b, _c.a};
  // Opaque colours are written as #RRGGBB, the way the layouts write them.
  const int count = _c.a < 1.0f ? 4 : 3;
  for (int i = 0; i < count; ++i) {
    const int b = static_cast<int>(std::lround(Clamp01(channels[i]) * 255.0f));
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// ---- canvas

Canvas::Canvas(int _width, int _height)
    : m_width(_width), m_height(_height), m_px(static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4, 0.0f) {}

void Canvas::Blend(int _x, int _y, const float _c[4], float _coverage) noexcept {
  float* d = At(_x, _y);
  // The alpha is scaled by the coverage as well, so a half covered opaque pixel keeps half of what
  // lies beneath.
  const float k = 1.0f - _c[3] * _coverage;
  for (int i = 0; i < 4; ++i) d[i] = _c[i] * _coverage + d[i] * k;
}

Canvas Canvas::Tinted(Rgba _colour) const {
  Canvas out(m_width, m_height);
  for (size_t i = 0; i < m_px.size(); i += 4) {
    const float a = m_px[i + 3];
    // Reads just the alpha of the source, and ignores the alpha of `_colour`.
    out.m_px[i] = _colour.r * a;
    out.m_px[i + 1] = _colour.g * a;
    out.m_px[i + 2] = _colour.b * a;
    out.m_px[i + 3] = a;
  }
  return out;
}

Canvas::Bounds Canvas::OpaqueBounds(float _threshold) const {
  int x0 = m_width;
  int y0 = m_height;
  int x1 = -1;
  int y1 = -1;
  for (int y = 0; y < m_height; ++y) {
    for (int x = 0; x < m_width; ++x) {
      if (At(x, y)[3] <= _threshold) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  // x1 is still -1 when no pixel passed the threshold; the default Bounds is the 1 x 1 box.
  if (x1 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

Canvas Canvas::Crop(int _x, int _y, int _w, int _h) const {
  Canvas out(_w, _h);
  for (int y = 0; y < _h; ++y) {
    for (int x = 0; x < _w; ++x) {
      const int sx = x + _x;
      const int sy = y + _y;
      // The rectangle may reach past the canvas, even to negative positions; that area stays
      // transparent.
      if (sx < 0 || sy < 0 || sx >= m_width || sy >= m_height) continue;
      std::copy_n(At(sx, sy), 4, out.At(x, y));
    }
  }
  return out;
}

std::vector<uint8_t> Canvas::ToRgba8() const {
  std::vector<uint8_t> out(m_px.size());
  for (size_t i = 0; i < m_px.size(); i += 4) {
    const float a = Clamp01(m_px[i + 3]);
    const uint8_t a8 = static_cast<uint8_t>(std::lround(a * 255.0f));
    // A pixel that rounds to transparent carries no colour, so equal art gives equal bytes.
    if (a8 == 0) continue;
    for (size_t c = 0; c < 3; ++c) out[i + c] = static_cast<uint8_t>(std::lround(Clamp01(m_px[i + c] / a) * 255.0f));
    out[i + 3] = a8;
  }
  return out;
}

// ---- brush and painter

Rgba Brush::At(P _p) const noexcept {
  switch (kind) {
    case Kind::SOLID:
      return from;
    case Kind::LINEAR: {
      const P d = p1 - p0;
      const float len2 = d.x * d.x + d.y * d.y;
      // Two equal end points have no direction, so t is 0 and the whole fill gets `from`.
      const float t = len2 > 0.0f ? ((_p.x - p0.x) * d.x + (_p.y - p0.y) * d.y) / len2 : 0.0f;
      return Mix(from, to, Clamp01(t));
    }
    case Kind::RADIAL:
      return Mix(from, to, Clamp01(Length(_p - p0) / radius));
  }
  return from;
}

void Painter::Fill(const Shape& _shape, const Brush& _brush, const FillOptions& _o) {
  const Box& b = _shape.box();
  const float pad = _o.soft + 1.0f;
  // The fade ends half of `soft` outside the edge, so the padding covers it. Clamping to the
  // canvas is required, since Blend and At check no bounds.
  const int x0 = std::max(0, static_cast<int>(std::floor(b.x0 * m_scale + m_offset.x - pad)));
  const int y0 = std::max(0, static_cast<int>(std::floor(b.y0 * m_scale + m_offset.y - pad)));
  const int x1 = std::min(m_canvas->width() - 1, static_cast<int>(std::ceil(b.x1 * m_scale + m_offset.x + pad)));
  const int y1 = std::min(m_canvas->height() - 1, static_cast<int>(std::ceil(b.y1 * m_scale + m_offset.y + pad)));
  const float inv = 1.0f / m_scale;
  const bool smooth = _o.soft > 1.5f;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const P q{(static_cast<float>(x) + 0.5f - m_offset.x) * inv, (static_cast<float>(y) + 0.5f - m_offset.y) * inv};
      // The distance is turned into pixels first, so the fade is equally wide at any scale. With
      // soft 1 the coverage is 0.5 on the edge, 1 half a pixel inside and 0 half a pixel outside.
      float cov = Clamp01(0.5f - _shape(q) * m_scale / _o.soft);
      if (cov <= 0.0f) continue;
      // Eases both ends of a wide fade; crisp edges keep the linear ramp.
      if (smooth) cov = cov * cov * (3.0f - 2.0f * cov);
      if (_o.clip != nullptr) {
        cov *= Clamp01(0.5f - (*_o.clip)(q)*m_scale);
        if (cov <= 0.0f) continue;
      }
      cov *= _o.opacity;
      const Rgba c = _brush.At(q);
      // Brushes give straight colours while Blend expects premultiplied ones.
      const float pm[4] = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
      m_canvas->Blend(x, y, pm, cov);
    }
  }
}

}  // namespace artgen
