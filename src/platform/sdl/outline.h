// Inside the SDL layer only: the "Outline" shader of camera passes, on pixels in memory.
//
// Pictures are rows of premultiplied pixels of four bytes, the opacity last (R, G, B, A or
// B, G, R, A alike: the colour channels are only blended, each with its own). The outline is the material-id picture's
// coverage grown by a radius (a square neighbourhood: the greatest coverage within `_radius`
// pixels across and down), in the outline colour, under the colour picture: what the model
// covers shows as drawn, and a band of the outline colour runs around it.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::sdl {

// A straight colour and its opacity, its channels in the pictures' byte order (c0 the first
// byte of a pixel).
struct OutlineColor {
  uint8_t c0 = 0;
  uint8_t c1 = 0;
  uint8_t c2 = 0;
  uint8_t a = 255;
};

// A premultiplied channel `_c` of a pixel of opacity `_a` (1..255) as a straight one again:
// min(255, (_c * 255 + _a / 2) / _a), by a multiplication instead of a division (a camera's
// picture has thousands of partly covered pixels at its edges and outline).
struct StraightDivisors {
  uint64_t by[256] = {};  // ceil(2^32 / a): exact for every dividend below 2^32 / a
  constexpr StraightDivisors() {
    for (uint64_t a = 1; a < 256; ++a) by[a] = ((uint64_t{1} << 32) + a - 1) / a;
  }
};
inline constexpr StraightDivisors STRAIGHT_DIVISORS{};
[[nodiscard]] inline uint8_t StraightChannel(unsigned _c, unsigned _a) noexcept {
  const uint64_t q = (uint64_t{_c * 255u + _a / 2} * STRAIGHT_DIVISORS.by[_a]) >> 32;
  return static_cast<uint8_t>(q < 255 ? q : 255);
}

// Writes `_width` x `_height` pixels to `_out` (resized): `_main` over the outline of `_ids`.
// `_scratch` is reused between calls. A radius of 0 gives `_main` unchanged.
void ComposeOutline(const uint8_t* _main, const uint8_t* _ids, int _width, int _height, int _radius, OutlineColor _color,
                    std::vector<uint8_t>& _scratch, std::vector<uint8_t>& _out);

}  // namespace platform::sdl
