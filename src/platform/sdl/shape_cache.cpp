#include "platform/sdl/shape_cache.h"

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

}  // namespace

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
  for (Entry& e : m_lru) SDL_DestroyTexture(e.texture);
  m_lru.clear();
  m_index.clear();
  m_bytes = 0;
}

void ShapeCache::SetBudget(size_t _byteBudget) noexcept {
  m_budget = _byteBudget;
  while (!m_lru.empty() && m_bytes > m_budget) {
    Entry& old = m_lru.back();
    SDL_DestroyTexture(old.texture);
    m_bytes -= old.bytes;
    m_index.erase(old.key);
    m_lru.pop_back();
  }
}

SDL_Texture* ShapeCache::Get(SDL_Renderer* _renderer, const ShapeKey& _key) {
  if (const auto it = m_index.find(_key); it != m_index.end()) {
    m_lru.splice(m_lru.begin(), m_lru, it->second);
    return m_lru.front().texture;
  }
  if (_key.width <= 0 || _key.height <= 0) return nullptr;
  const size_t bytes = static_cast<size_t>(_key.width) * static_cast<size_t>(_key.height) * 4;
  if (bytes > m_largest) return nullptr;
  while (!m_lru.empty() && (m_lru.size() >= m_capacity || m_bytes + bytes > m_budget)) {
    Entry& old = m_lru.back();
    SDL_DestroyTexture(old.texture);
    m_bytes -= old.bytes;
    m_index.erase(old.key);
    m_lru.pop_back();
  }
  SDL_Texture* texture = Bake(_renderer, _key);
  if (!texture) return nullptr;
  ++m_baked;
  m_bytes += bytes;
  m_lru.push_front(Entry{.key = _key, .texture = texture, .bytes = bytes});
  m_index.emplace(_key, m_lru.begin());
  return texture;
}

SDL_Texture* ShapeCache::Bake(SDL_Renderer* _renderer, const ShapeKey& _key) {
  const int w = _key.width;
  const int h = _key.height;
  shapes::RoundedRectCoverage(w, h, static_cast<float>(_key.radius) / 16.0f, m_coverage);
  m_pixels.resize(m_coverage.size());
  const bool gradient = Packed(_key.top) != Packed(_key.bottom);
  const bool opaque = _key.top.a == 255 && _key.bottom.a == 255;
  for (int y = 0; y < h; ++y) {
    const SDL_Color c = gradient ? GradientRow(_key.top, _key.bottom, y, h) : _key.top;
    const size_t first = static_cast<size_t>(y) * static_cast<size_t>(w);
    for (size_t i = first; i < first + static_cast<size_t>(w); ++i) {
      // Straight (not premultiplied) colour: the opacity is the colour's times the coverage.
      m_pixels[i] = BakedPixel(opaque, c, (static_cast<uint32_t>(m_coverage[i]) * c.a + 127) / 255);
    }
  }
  SDL_Texture* texture = SDL_CreateTexture(_renderer, BakedFormat(opaque), SDL_TEXTUREACCESS_STATIC, w, h);
  if (texture && SDL_UpdateTexture(texture, nullptr, m_pixels.data(), w * 4) == 0 &&
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND) == 0) {
    return texture;
  }
  if (!m_warned) {
    m_warned = true;
    engine::Log::Error("a {} x {} shape cannot be kept as a texture ({}); it is drawn as triangles", w, h, SDL_GetError());
  }
  if (texture) SDL_DestroyTexture(texture);
  return nullptr;
}

}  // namespace platform::sdl
