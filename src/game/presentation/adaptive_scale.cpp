/*
 * Computes the correction for the screen's shape as a plain function of two height / width ratios,
 * changing one axis and leaving the others at 1.
 */
#include "game/presentation/adaptive_scale.h"

#include <algorithm>

namespace game {

float ScreenAspectRatio(const engine::Screen& _screen, float _baseAspectRatio) noexcept {
  if (_screen.width <= 0 || _screen.height <= 0) return _baseAspectRatio;
  return static_cast<float>(_screen.height) / static_cast<float>(_screen.width);
}

engine::Vec4 AdaptiveScale(float _baseAspectRatio, float _screenAspectRatio) noexcept {
  engine::Vec4 scale{1.0f, 1.0f, 1.0f, 1.0f};
  // Base 1.778 on a 2.0 screen gives y = 0.889; a 1.333 screen gives x = 0.75 below.
  if (std::max(_screenAspectRatio - _baseAspectRatio, 0.0f) > ADAPTIVE_ASPECT_TOLERANCE) {
    scale.y = _baseAspectRatio / _screenAspectRatio;
  } else if (_baseAspectRatio > 0.0f) {
    scale.x = _screenAspectRatio / _baseAspectRatio;
  }
  return scale;
}

}  // namespace game
