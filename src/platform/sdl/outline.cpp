#include "platform/sdl/outline.h"

#include <algorithm>
#include <cstring>

namespace platform::sdl {

void ComposeOutline(const uint8_t* _main, const uint8_t* _ids, int _width, int _height, int _radius, OutlineColor _color,
                    std::vector<uint8_t>& _scratch, std::vector<uint8_t>& _out) {
  const size_t w = static_cast<size_t>(std::max(0, _width));
  const size_t h = static_cast<size_t>(std::max(0, _height));
  const size_t count = w * h;
  _out.resize(count * 4);
  if (count == 0) return;
  if (_radius <= 0 || !_ids) {
    std::memcpy(_out.data(), _main, count * 4);
    return;
  }
  const size_t r = static_cast<size_t>(_radius);
  // Two passes of a running maximum (across, then down) grow the coverage by a square; each is
  // a few compares a pixel whatever the radius would cost as a disc.
  _scratch.resize(count * 2);
  uint8_t* across = _scratch.data();
  uint8_t* grown = _scratch.data() + count;
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* row = _ids + y * w * 4;
    uint8_t* out = across + y * w;
    for (size_t x = 0; x < w; ++x) {
      const size_t x0 = x > r ? x - r : 0;
      const size_t x1 = std::min(w - 1, x + r);
      uint8_t m = 0;
      for (size_t k = x0; k <= x1 && m < 255; ++k) m = std::max(m, row[k * 4 + 3]);
      out[x] = m;
    }
  }
  for (size_t y = 0; y < h; ++y) {
    const size_t y0 = y > r ? y - r : 0;
    const size_t y1 = std::min(h - 1, y + r);
    uint8_t* out = grown + y * w;
    for (size_t x = 0; x < w; ++x) {
      uint8_t m = 0;
      for (size_t k = y0; k <= y1 && m < 255; ++k) m = std::max(m, across[k * w + x]);
      out[x] = m;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* src = _main + i * 4;
    uint8_t* dst = _out.data() + i * 4;
    const unsigned a = src[3];
    // The outline's premultiplied coverage here, seen through what the colour picture leaves.
    const unsigned f = (static_cast<unsigned>(grown[i]) * _color.a + 127) / 255;
    const unsigned under = (f * (255 - a) + 127) / 255;
    dst[0] = static_cast<uint8_t>(std::min(255u, src[0] + (_color.r * under + 127) / 255));
    dst[1] = static_cast<uint8_t>(std::min(255u, src[1] + (_color.g * under + 127) / 255));
    dst[2] = static_cast<uint8_t>(std::min(255u, src[2] + (_color.b * under + 127) / 255));
    dst[3] = static_cast<uint8_t>(std::min(255u, a + under));
  }
}

}  // namespace platform::sdl
