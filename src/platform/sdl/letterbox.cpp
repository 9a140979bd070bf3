/*
 * Fits the logical screen into a window with one uniform scale and centring offsets, which
 * ToWindow applies and the two window-to-logical conversions undo.
 */
#include "platform/sdl/letterbox.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {

LetterboxMapping LetterboxMapping::ForWindow(int _windowWidth, int _windowHeight, float _logicalWidth,
                                             float _logicalHeight) noexcept {
  LetterboxMapping m;
  m.logicalWidth = _logicalWidth;
  m.logicalHeight = _logicalHeight;
  // Zero scale makes IsEmpty() true, which both window-to-logical conversions check before
  // dividing by the scale.
  if (_windowWidth <= 0 || _windowHeight <= 0 || _logicalWidth <= 0.0f || _logicalHeight <= 0.0f) {
    m.scale = 0.0f;
    m.offsetX = 0.0f;
    m.offsetY = 0.0f;
    m.width = 0.0f;
    m.height = 0.0f;
    return m;
  }
  const float w = static_cast<float>(_windowWidth);
  const float h = static_cast<float>(_windowHeight);
  // The smaller ratio lets both sides fit: for 720 x 1280 in a 1000 x 1280 window, min(1.39, 1.0)
  // gives scale 1, width 720 and offsetX 140.
  m.scale = std::min(w / _logicalWidth, h / _logicalHeight);
  m.width = _logicalWidth * m.scale;
  m.height = _logicalHeight * m.scale;
  // Whole-pixel offsets keep the edge between the screen and the bars sharp.
  m.offsetX = std::floor((w - m.width) * 0.5f + 0.5f);
  // Halves round up: 5 spare pixels give an offset of 3, leaving 2 below.
  m.offsetY = std::floor((h - m.height) * 0.5f + 0.5f);
  return m;
}

std::optional<engine::Vec2> LetterboxMapping::ToLogical(float _windowX, float _windowY) const noexcept {
  if (IsEmpty()) return std::nullopt;
  const engine::Vec2 p{(_windowX - offsetX) / scale, (_windowY - offsetY) / scale};
  // The far edges are exclusive: with a logical width of 720, x = 720 already counts as bar.
  if (p.x < 0.0f || p.y < 0.0f || p.x >= logicalWidth || p.y >= logicalHeight) return std::nullopt;
  return p;
}

engine::Vec2 LetterboxMapping::ToLogicalClamped(float _windowX, float _windowY) const noexcept {
  if (IsEmpty()) return {0.0f, 0.0f};
  const engine::Vec2 p{(_windowX - offsetX) / scale, (_windowY - offsetY) / scale};
  // The last pixel inside rather than the far edge itself, so the result still hits the screen.
  const float maxX = std::nextafter(logicalWidth, 0.0f);
  const float maxY = std::nextafter(logicalHeight, 0.0f);
  return {std::clamp(p.x, 0.0f, maxX), std::clamp(p.y, 0.0f, maxY)};
}

engine::Vec2 LetterboxMapping::ToWindow(engine::Vec2 _logical) const noexcept {
  return {offsetX + _logical.x * scale, offsetY + _logical.y * scale};
}

}  // namespace platform::sdl
