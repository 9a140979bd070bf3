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
  // Two passes of a maximum (across, then down) grow the coverage by a square. Each pass runs
  // over whole rows for one offset at a time, which the compiler turns into wide byte maxima.
  const size_t padded = w + 2 * r;
  _scratch.assign(padded + count * 2, 0);
  uint8_t* line = _scratch.data();  // one row of coverage, r zeros either side
  uint8_t* across = line + padded;
  uint8_t* grown = across + count;
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* row = _ids + y * w * 4;
    for (size_t x = 0; x < w; ++x) line[r + x] = row[x * 4 + 3];
    uint8_t* __restrict out = across + y * w;
    for (size_t k = 0; k <= 2 * r; ++k) {
      const uint8_t* __restrict in = line + k;
      for (size_t x = 0; x < w; ++x) out[x] = std::max(out[x], in[x]);
    }
  }
  for (size_t y = 0; y < h; ++y) {
    const size_t y0 = y > r ? y - r : 0;
    const size_t y1 = std::min(h - 1, y + r);
    uint8_t* __restrict out = grown + y * w;
    for (size_t k = y0; k <= y1; ++k) {
      const uint8_t* __restrict in = across + k * w;
      for (size_t x = 0; x < w; ++x) out[x] = std::max(out[x], in[x]);
    }
  }
  // Where no outline reaches, or the colour picture is opaque, the picture shows as it is: of each
  // row only the span the grown coverage reaches is looked at, and of it the pixels not opaque.
  uint8_t* __restrict out = _out.data();
  std::memcpy(out, _main, count * 4);
  const unsigned channel[3] = {_color.c0, _color.c1, _color.c2};
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* g = grown + y * w;
    size_t x0 = 0;
    size_t x1 = w;
    while (x0 < x1 && g[x0] == 0) ++x0;
    while (x1 > x0 && g[x1 - 1] == 0) --x1;
    for (size_t x = x0; x < x1; ++x) {
      const size_t i = y * w + x;
      const unsigned a = _main[i * 4 + 3];
      if (a == 255 || grown[i] == 0) continue;
      const uint8_t* src = _main + i * 4;
      uint8_t* dst = out + i * 4;
      // The outline's premultiplied coverage here, seen through what the colour picture leaves.
      const unsigned f = (static_cast<unsigned>(grown[i]) * _color.a + 127) / 255;
      const unsigned under = (f * (255 - a) + 127) / 255;
      for (size_t c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>(std::min(255u, src[c] + (channel[c] * under + 127) / 255));
      dst[3] = static_cast<uint8_t>(std::min(255u, a + under));
    }
  }
}

}  // namespace platform::sdl
