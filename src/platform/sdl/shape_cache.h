// Inside the SDL layer only: flat shapes baked into textures for SDL's software renderer.
//
// SDL's software renderer fills triangles and blends rectangles a pixel at a time through
// general code, several times slower than its blit of a texture that is already in its target's
// format with nothing to modulate. So an upright rectangle (round corners, a vertical gradient,
// translucency and all) is drawn once into a texture of its size in output pixels, colour and
// opacity included, and from then on copied. The round corners get their smoothing there too,
// which the software renderer's triangles cannot give.
//
// The textures are kept by size, radius and colours, least recently used first to go, within a
// count and a byte budget; a shape larger than a quarter of the budget is not kept (the caller
// draws it another way).
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

namespace platform::sdl {

// The pixel formats baked textures are made in, measured against SDL 2.26's blitters. Its
// targets here are ARGB8888 or XRGB8888 (the offscreen surface, its render targets, desktop
// window surfaces). Between two 32-bit formats of the same channel order SDL blends with an
// MMX routine that copies opaque pixels and skips transparent ones, but divides by 256: each
// translucent blend darkens by up to two levels and wears opacity down. Between different
// orders it uses its generated blitters, which divide by 255, at nearly the same speed. So a
// texture whose colour is opaque (translucent only at smoothed edges) takes the target's
// order, and a translucent one the other.
inline constexpr Uint32 OPAQUE_BAKED_FORMAT = SDL_PIXELFORMAT_ARGB8888;
inline constexpr Uint32 TRANSLUCENT_BAKED_FORMAT = SDL_PIXELFORMAT_ABGR8888;

// The format for a texture of this colour's opacity, and a pixel of it in that format.
[[nodiscard]] constexpr Uint32 BakedFormat(bool _opaque) noexcept {
  return _opaque ? OPAQUE_BAKED_FORMAT : TRANSLUCENT_BAKED_FORMAT;
}
[[nodiscard]] constexpr uint32_t BakedPixel(bool _opaque, SDL_Color _rgb, uint32_t _alpha) noexcept {
  const uint32_t first = _opaque ? _rgb.r : _rgb.b;
  const uint32_t last = _opaque ? _rgb.b : _rgb.r;
  return _alpha << 24 | first << 16 | static_cast<uint32_t>(_rgb.g) << 8 | last;
}

// The colour of row `_row` of `_rows` of a vertical gradient, taken at the row's middle.
[[nodiscard]] SDL_Color GradientRow(SDL_Color _top, SDL_Color _bottom, int _row, int _rows) noexcept;

struct ShapeKey {
  int width = 0;  // output pixels
  int height = 0;
  int radius = 0;  // sixteenths of an output pixel
  SDL_Color top{};
  SDL_Color bottom{};  // the same as `top` for a flat colour
  friend bool operator==(const ShapeKey& _a, const ShapeKey& _b) noexcept;
};

class ShapeCache {
 public:
  // At most `_capacity` textures and `_byteBudget` bytes of pixels at once. A shape of more than
  // `_largestBytes` is not kept (a quarter of the budget when 0); one larger than the budget
  // but not than that is kept alone.
  ShapeCache(size_t _capacity, size_t _byteBudget, size_t _largestBytes = 0) noexcept
      : m_capacity(_capacity), m_budget(_byteBudget), m_largest(_largestBytes != 0 ? _largestBytes : _byteBudget / 4) {}
  ~ShapeCache();
  ShapeCache(const ShapeCache&) = delete;
  ShapeCache& operator=(const ShapeCache&) = delete;

  // The shape's texture on `_renderer`, baked when missing. Null when it would be too large to
  // keep or cannot be made (logged once).
  [[nodiscard]] SDL_Texture* Get(SDL_Renderer* _renderer, const ShapeKey& _key);
  // Destroys every texture; to be called before their renderer goes.
  void Clear() noexcept;
  // A new byte budget; the least recently used go until the rest fit.
  void SetBudget(size_t _byteBudget) noexcept;

  [[nodiscard]] uint64_t baked() const noexcept { return m_baked; }
  [[nodiscard]] size_t cached() const noexcept { return m_lru.size(); }
  [[nodiscard]] size_t bytes() const noexcept { return m_bytes; }

 private:
  struct KeyHash {
    size_t operator()(const ShapeKey& _k) const noexcept;
  };
  struct Entry {
    ShapeKey key;
    SDL_Texture* texture = nullptr;
    size_t bytes = 0;
  };
  using List = std::list<Entry>;

  SDL_Texture* Bake(SDL_Renderer* _renderer, const ShapeKey& _key);

  size_t m_capacity;
  size_t m_budget;
  size_t m_largest;
  List m_lru;  // most recently used first
  std::unordered_map<ShapeKey, List::iterator, KeyHash> m_index;
  size_t m_bytes = 0;
  uint64_t m_baked = 0;
  bool m_warned = false;
  // Scratch buffers reused from bake to bake.
  std::vector<uint8_t> m_coverage;
  std::vector<uint32_t> m_pixels;
};

}  // namespace platform::sdl
