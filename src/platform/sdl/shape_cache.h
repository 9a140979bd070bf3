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
//
// Between its corners' span, every column of such a shape is alike from top to bottom, and for
// a flat colour every row is alike from side to side. A large shape's texture keeps only a band
// of those middle columns (rows), which is copied side by side as often as the shape needs: a
// translucent veil over the whole window keeps 16 rows instead of all of them. A blit handles
// each pixel on its own, so the copies put down the same pixels as one copy of the whole shape.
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

// A baked shape's texture and how it maps onto the shape: its first `edge` columns and rows and
// its last ones are the shape's (the corners); between them it keeps a band of the middle, all
// of it when the texture is the shape's size.
struct BakedShape {
  SDL_Texture* texture = nullptr;  // null: none
  int width = 0;                   // the shape's, output pixels
  int height = 0;
  int edge = 0;
  int textureWidth = 0;  // `width`, or fewer middle columns
  int textureHeight = 0;
};

// One copy of a part of a baked shape: a rect of its texture and where it goes in the shape
// (shape pixels, the same size).
struct ShapeCopy {
  SDL_Rect from{};
  SDL_Rect to{};
};

// The copies that together draw the part `_part` of the shape (shape pixels, inside it), in
// rows from the top; one when the texture is the whole shape. Replaces `_out`'s contents.
void ShapeCopies(const BakedShape& _shape, const SDL_Rect& _part, std::vector<ShapeCopy>& _out);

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

  // A shape of no more than this many bytes of pixels keeps them all. Of a larger one, the
  // middle rows (columns) are cut down to a band of BAND_PIXELS, at least BAND_LINES of them,
  // where that saves a quarter of the texture; each copy of a band then blends thousands of
  // pixels, so the copies cost no more than one.
  static constexpr size_t WHOLE_BYTES = size_t{256} << 10;
  static constexpr int BAND_PIXELS = 16384;
  static constexpr int BAND_LINES = 16;

  // The shape on `_renderer`, baked when missing. No texture when it would be too large to keep
  // (by the bytes of the whole shape, however few its texture keeps) or cannot be made (logged
  // once).
  [[nodiscard]] BakedShape Shape(SDL_Renderer* _renderer, const ShapeKey& _key);
  // Shape()'s texture alone.
  [[nodiscard]] SDL_Texture* Get(SDL_Renderer* _renderer, const ShapeKey& _key) { return Shape(_renderer, _key).texture; }
  // How a shape of this key is kept (no texture): the size of its texture.
  [[nodiscard]] static BakedShape Layout(const ShapeKey& _key) noexcept;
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
    BakedShape shape;
    size_t bytes = 0;  // the texture's
  };
  using List = std::list<Entry>;

  SDL_Texture* Bake(SDL_Renderer* _renderer, const ShapeKey& _key, const BakedShape& _layout);

  size_t m_capacity;
  size_t m_budget;
  size_t m_largest;
  List m_lru;  // most recently used first
  std::unordered_map<ShapeKey, List::iterator, KeyHash> m_index;
  size_t m_bytes = 0;
  uint64_t m_baked = 0;
  bool m_warned = false;
  // Scratch buffer reused from bake to bake (let go after a large one).
  std::vector<uint8_t> m_coverage;
};

}  // namespace platform::sdl
