#include "platform/sdl/shape_cache.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/log.h"
#include "platform/sdl/shapes.h"

namespace platform::sdl {
namespace {

uint32_t Packed(SDL_Color _c) noexcept {
  return static_cast<uint32_t>(_c.r) << 24 | static_cast<uint32_t>(_c.g) << 16 | static_cast<uint32_t>(_c.b) << 8 | _c.a;
}

Uint8 Mix(Uint8 _a, Uint8 _b, float _t) noexcept {
  return static_cast<Uint8>(std::lround(static_cast<float>(_a) + (static_cast<float>(_b) - static_cast<float>(_a)) * _t));
}

// The run of shape pixels from `_at` (below `_end`) along one axis of `_length` pixels that one
// copy draws, of a texture that keeps `_kept` of them: the first `_edge + band` map onto the
// texture's own, the last `band + _edge` onto its last ones, and those between onto its band of
// middle pixels, a band's length at a time. Its length, and where it starts in the texture.
struct Run {
  int from = 0;
  int length = 0;
};
Run RunAt(int _length, int _edge, int _kept, int _at, int _end) noexcept {
  if (_kept >= _length) return {_at, _end - _at};
  const int band = _kept - 2 * _edge;
  const int head = _edge + band;
  const int tail = _length - _edge - band;
  if (_at < head) return {_at, std::min(_end, head) - _at};
  if (_at >= tail) return {_at - tail + _edge, _end - _at};
  return {_edge, std::min({_end, _at + band, tail}) - _at};
}

}  // namespace

void ShapeCopies(const BakedShape& _shape, const SDL_Rect& _part, std::vector<ShapeCopy>& _out) {
  _out.clear();
  if (_part.w <= 0 || _part.h <= 0) return;
  const int right = _part.x + _part.w;
  const int bottom = _part.y + _part.h;
  for (int y = _part.y; y < bottom;) {
    const Run rows = RunAt(_shape.height, _shape.edge, _shape.textureHeight, y, bottom);
    for (int x = _part.x; x < right;) {
      const Run columns = RunAt(_shape.width, _shape.edge, _shape.textureWidth, x, right);
      _out.push_back(
          ShapeCopy{.from = {columns.from, rows.from, columns.length, rows.length}, .to = {x, y, columns.length, rows.length}});
      x += columns.length;
    }
    y += rows.length;
  }
}

SDL_Color GradientRow(SDL_Color _top, SDL_Color _bottom, int _row, int _rows) noexcept {
  if (_rows <= 0) return _top;
  const float t = (static_cast<float>(_row) + 0.5f) / static_cast<float>(_rows);
  return {Mix(_top.r, _bottom.r, t), Mix(_top.g, _bottom.g, t), Mix(_top.b, _bottom.b, t), Mix(_top.a, _bottom.a, t)};
}

bool operator==(const ShapeKey& _a, const ShapeKey& _b) noexcept {
  return _a.width == _b.width && _a.height == _b.height && _a.radius == _b.radius && Packed(_a.top) == Packed(_b.top) &&
         Packed(_a.bottom) == Packed(_b.bottom);
}

size_t ShapeCache::KeyHash::operator()(const ShapeKey& _k) const noexcept {
  size_t h = std::hash<uint64_t>{}(static_cast<uint64_t>(Packed(_k.top)) << 32 | Packed(_k.bottom));
  const auto mix = [&h](size_t _v) { h ^= _v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(static_cast<size_t>(_k.width));
  mix(static_cast<size_t>(_k.height));
  mix(static_cast<size_t>(_k.radius));
  return h;
}

ShapeCache::~ShapeCache() { Clear(); }

void ShapeCache::Clear() noexcept {
  for (Entry& e : m_lru) SDL_DestroyTexture(e.shape.texture);
  m_lru.clear();
  m_index.clear();
  m_bytes = 0;
}

void ShapeCache::SetBudget(size_t _byteBudget) noexcept {
  m_budget = _byteBudget;
  while (!m_lru.empty() && m_bytes > m_budget) {
    Entry& old = m_lru.back();
    SDL_DestroyTexture(old.shape.texture);
    m_bytes -= old.bytes;
    m_index.erase(old.key);
    m_lru.pop_back();
  }
}

BakedShape ShapeCache::Layout(const ShapeKey& _key) noexcept {
  BakedShape layout{.texture = nullptr,
                    .width = _key.width,
                    .height = _key.height,
                    .edge = shapes::RoundedRectCornerSpan(_key.width, _key.height, static_cast<float>(_key.radius) / 16.0f),
                    .textureWidth = _key.width,
                    .textureHeight = _key.height};
  if (_key.width <= 0 || _key.height <= 0) return layout;
  const auto bytes = [&layout] {
    return static_cast<size_t>(layout.textureWidth) * static_cast<size_t>(layout.textureHeight) * 4;
  };
  if (bytes() <= WHOLE_BYTES) return layout;
  // The lines kept along an axis of `_length` whose lines are `_across` pixels long: the
  // corners' and a band; all of them unless that saves a quarter.
  const auto kept = [&layout](int _length, int _across) {
    const int keep = 2 * layout.edge + std::max(BAND_LINES, (BAND_PIXELS + _across - 1) / _across);
    return 4 * keep <= 3 * _length ? keep : _length;
  };
  if (Packed(_key.top) == Packed(_key.bottom)) layout.textureHeight = kept(_key.height, _key.width);
  if (bytes() > WHOLE_BYTES) layout.textureWidth = kept(_key.width, layout.textureHeight);
  return layout;
}

BakedShape ShapeCache::Shape(SDL_Renderer* _renderer, const ShapeKey& _key) {
  if (const auto it = m_index.find(_key); it != m_index.end()) {
    m_lru.splice(m_lru.begin(), m_lru, it->second);
    return m_lru.front().shape;
  }
  if (_key.width <= 0 || _key.height <= 0) return {};
  // Whether it is kept goes by the whole shape, so it is drawn the same way whatever its
  // texture keeps.
  if (static_cast<size_t>(_key.width) * static_cast<size_t>(_key.height) * 4 > m_largest) return {};
  BakedShape shape = Layout(_key);
  const size_t bytes = static_cast<size_t>(shape.textureWidth) * static_cast<size_t>(shape.textureHeight) * 4;
  while (!m_lru.empty() && (m_lru.size() >= m_capacity || m_bytes + bytes > m_budget)) {
    Entry& old = m_lru.back();
    SDL_DestroyTexture(old.shape.texture);
    m_bytes -= old.bytes;
    m_index.erase(old.key);
    m_lru.pop_back();
  }
  shape.texture = Bake(_renderer, _key, shape);
  if (!shape.texture) return {};
  ++m_baked;
  m_bytes += bytes;
  m_lru.push_front(Entry{.key = _key, .shape = shape, .bytes = bytes});
  m_index.emplace(_key, m_lru.begin());
  return shape;
}

SDL_Texture* ShapeCache::Bake(SDL_Renderer* _renderer, const ShapeKey& _key, const BakedShape& _layout) {
  const int w = _layout.textureWidth;
  const int h = _layout.textureHeight;
  const int cutRows = _key.height - h;
  shapes::RoundedRectCoverage(_key.width, _key.height, static_cast<float>(_key.radius) / 16.0f, m_coverage, _key.width - w,
                              cutRows);
  const bool gradient = Packed(_key.top) != Packed(_key.bottom);
  const bool opaque = _key.top.a == 255 && _key.bottom.a == 255;
  // Written straight into the texture's pixels, with no copy of them on the side.
  SDL_Texture* texture = SDL_CreateTexture(_renderer, BakedFormat(opaque), SDL_TEXTUREACCESS_STREAMING, w, h);
  void* pixels = nullptr;
  int pitch = 0;
  bool baked = false;
  if (texture && SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
    for (int y = 0; y < h; ++y) {
      // The colour of the shape's own row (rows are cut from a flat colour only).
      const int shapeRow = y < h - _layout.edge ? y : y + cutRows;
      const SDL_Color c = gradient ? GradientRow(_key.top, _key.bottom, shapeRow, _key.height) : _key.top;
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
      const uint8_t* coverage = m_coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
      for (int x = 0; x < w; ++x) {
        // Straight (not premultiplied) colour: the opacity is the colour's times the coverage.
        row[x] = BakedPixel(opaque, c, (static_cast<uint32_t>(coverage[x]) * c.a + 127) / 255);
      }
    }
    SDL_UnlockTexture(texture);
    baked = SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND) == 0;
  }
  if (m_coverage.capacity() > WHOLE_BYTES) std::vector<uint8_t>().swap(m_coverage);
  if (baked) return texture;
  if (!m_warned) {
    m_warned = true;
    engine::Log::Error("a {} x {} shape cannot be kept as a texture ({}); it is drawn as triangles", _key.width, _key.height,
                       SDL_GetError());
  }
  if (texture) SDL_DestroyTexture(texture);
  return nullptr;
}

}  // namespace platform::sdl
