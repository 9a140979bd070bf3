// Keeping the picture's proportions on screens taller than 16:9: the scale both the camera
// (CustomCamera) and the model materials (MaterialAdaptiveScaler) apply.
#pragma once

#include "engine/camera.h"
#include "engine/material.h"

namespace game {

// Screens taller than the base by more than this use the height branch.
inline constexpr float ADAPTIVE_ASPECT_TOLERANCE = 0.01f;
inline constexpr float BASE_ASPECT_RATIO = 16.0f / 9.0f;

// Screen height / width. A screen with no area (a minimised window reports 0 x 0) has no
// shape: the base is returned so the picture keeps the scale it would have had.
[[nodiscard]] float ScreenAspectRatio(const engine::Screen& _screen, float _baseAspectRatio) noexcept;

// (1, base / screen, 1, 1) on a screen noticeably taller than the base, else
// (screen / base, 1, 1, 1).
[[nodiscard]] engine::Vec4 AdaptiveScale(float _baseAspectRatio, float _screenAspectRatio) noexcept;

}  // namespace game
