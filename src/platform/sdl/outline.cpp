#include "platform/sdl/outline.h"

#include <algorithm>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace platform::sdl {
namespace {

#ifdef __SSE2__
// Each sixteen-bit lane divided by 255 (rounded down), for lanes below 65535.
__m128i Div255(__m128i _v) noexcept {
  const __m128i v = _mm_add_epi16(_v, _mm_set1_epi16(1));
  return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
}
#endif

}  // namespace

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
  const size_t window = 2 * r + 1;
  // The greatest coverage within the window, across then down. Each pass doubles the span
  // already taken (1, 2, 4, ... pixels, each the maximum of two spans of the last), and the
  // window is the maximum of two overlapping spans of the last width: a few passes for any
  // radius, over whole rows, which the compiler turns into wide byte maxima.
  size_t span = 1;
  while (span * 2 <= window) span *= 2;
  const size_t padded = w + 2 * r;
  const size_t tall = h + 2 * r;
  _scratch.assign(3 * padded + tall * w + count, 0);
  uint8_t* line = _scratch.data();  // one row of coverage, r zeros either side
  uint8_t* first = line + padded;   // its spans of the growing width, in turns
  uint8_t* second = first + padded;
  uint8_t* across = second + padded;  // grown across, r rows of zeros above and below
  uint8_t* grown = across + tall * w;
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* row = _ids + y * w * 4;
    uint8_t any = 0;
    for (size_t x = 0; x < w; ++x) {
      line[r + x] = row[x * 4 + 3];
      any |= row[x * 4 + 3];
    }
    if (any == 0) continue;  // a row the model does not reach grows nothing
    const uint8_t* from = line;
    for (size_t s = 1; s < span; s *= 2) {
      uint8_t* to = from == first ? second : first;
      const uint8_t* __restrict a = from;
      uint8_t* __restrict b = to;
      for (size_t x = 0; x + s < padded; ++x) b[x] = std::max(a[x], a[x + s]);
      from = to;
    }
    const uint8_t* __restrict a = from;
    uint8_t* __restrict out = across + (y + r) * w;
    for (size_t x = 0; x < w; ++x) out[x] = std::max(a[x], a[x + window - span]);
  }
  // Down: the same doubling over rows, in place (row y takes row y + s, not yet changed).
  for (size_t s = 1; s < span; s *= 2) {
    for (size_t y = 0; y + s < tall; ++y) {
      uint8_t* __restrict out = across + y * w;
      const uint8_t* __restrict in = across + (y + s) * w;
      for (size_t x = 0; x < w; ++x) out[x] = std::max(out[x], in[x]);
    }
  }
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* __restrict a = across + y * w;
    const uint8_t* __restrict b = across + (y + window - span) * w;
    uint8_t* __restrict out = grown + y * w;
    for (size_t x = 0; x < w; ++x) out[x] = std::max(a[x], b[x]);
  }
  // Where no outline reaches, or the colour picture is opaque, the picture shows as it is: of each
  // row only the span the grown coverage reaches is looked at, and of it the pixels not opaque.
  uint8_t* __restrict out = _out.data();
  std::memcpy(out, _main, count * 4);
  const unsigned channel[3] = {_color.c0, _color.c1, _color.c2};
#ifdef __SSE2__
  // The opacity is blended as a fourth channel of full strength: what it adds is the share itself.
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(127);
  const __m128i full = _mm_set1_epi16(255);
  const __m128i outlineAlpha = _mm_set1_epi16(static_cast<short>(_color.a));
  const __m128i colour = _mm_setr_epi16(static_cast<short>(_color.c0), static_cast<short>(_color.c1),
                                        static_cast<short>(_color.c2), 255, static_cast<short>(_color.c0),
                                        static_cast<short>(_color.c1), static_cast<short>(_color.c2), 255);
#endif
  // The opacities of two pixels, as an eight-byte word.
  constexpr uint64_t OPAQUE = std::endian::native == std::endian::little ? 0xFF000000FF000000ull : 0x000000FF000000FFull;
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* g = grown + y * w;
    size_t x0 = 0;
    size_t x1 = w;
    // Eight bytes at a time over the clear ends, then byte by byte.
    const auto clear = [](const uint8_t* _at) {
      uint64_t word = 0;
      std::memcpy(&word, _at, 8);
      return word == 0;
    };
    while (x0 + 8 <= x1 && clear(g + x0)) x0 += 8;
    while (x0 < x1 && g[x0] == 0) ++x0;
    while (x1 >= x0 + 8 && clear(g + x1 - 8)) x1 -= 8;
    while (x1 > x0 && g[x1 - 1] == 0) --x1;
    // In runs of 16, of which only those with some pixel to blend are looked at one by one: a
    // run wholly opaque (the model's inside) or that no outline reaches is passed over, tested
    // eight bytes at a time.
    constexpr size_t RUN = 16;
    for (size_t start = x0; start < x1; start += RUN) {
      const size_t end = std::min(x1, start + RUN);
      if (end - start == RUN) {
        const uint8_t* px = _main + (y * w + start) * 4;
        uint64_t all = ~uint64_t{0};
        for (size_t k = 0; k < RUN * 4; k += 8) {
          uint64_t word = 0;
          std::memcpy(&word, px + k, 8);
          all &= word;
        }
        uint64_t cover[2] = {0, 0};
        std::memcpy(cover, g + start, 16);
        if ((all & OPAQUE) == OPAQUE || (cover[0] | cover[1]) == 0) continue;
      }
      size_t x = start;
#ifdef __SSE2__
      // Four pixels at a time in sixteen-bit lanes, the same sums as below: where the picture is
      // opaque or no outline reaches, the share under it comes out 0 and the pixel stays.
      for (; x + 4 <= end; x += 4) {
        const size_t i = y * w + x;
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_main + i * 4));
        uint32_t cover4 = 0;
        std::memcpy(&cover4, grown + i, 4);
        const __m128i cover = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(cover4)), zero);
        const __m128i a = _mm_packs_epi32(_mm_srli_epi32(px, 24), zero);
        const __m128i f = Div255(_mm_add_epi16(_mm_mullo_epi16(cover, outlineAlpha), half));
        const __m128i under = Div255(_mm_add_epi16(_mm_mullo_epi16(f, _mm_sub_epi16(full, a)), half));
        const __m128i pairs = _mm_unpacklo_epi16(under, under);
        const __m128i first = Div255(_mm_add_epi16(_mm_mullo_epi16(colour, _mm_unpacklo_epi32(pairs, pairs)), half));
        const __m128i second = Div255(_mm_add_epi16(_mm_mullo_epi16(colour, _mm_unpackhi_epi32(pairs, pairs)), half));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), _mm_adds_epu8(px, _mm_packus_epi16(first, second)));
      }
#endif
      for (; x < end; ++x) {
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
}

}  // namespace platform::sdl
