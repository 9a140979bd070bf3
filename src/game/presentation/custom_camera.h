// CustomCamera (on a camera) and MaterialAdaptiveScaler (on an object with images): the same
// aspect scale (adaptive_scale.h), applied to the camera's projection before each time it
// decides what it draws, or as the "_AdaptiveScale" vector of every image's material at start
// and every frame.
#pragma once

#include <cstdint>

#include "engine/camera.h"
#include "engine/object.h"
#include "game/presentation/adaptive_scale.h"

namespace game {

class CustomCamera : public engine::Component, public engine::ICameraListener {
 public:
  float baseAspectRatio = BASE_ASPECT_RATIO;
  float screenAspectRatio = BASE_ASPECT_RATIO;
  engine::Vec4 m_adaptiveScale{1.0f, 1.0f, 1.0f, 1.0f};

  void UpdateAdaptiveScale();
  void OnPreCull() override;
};

class MaterialAdaptiveScaler : public engine::Component {
 public:
  float baseAspectRatio = BASE_ASPECT_RATIO;
  float screenAspectRatio = BASE_ASPECT_RATIO;
  engine::Vec4 m_adaptiveScale{1.0f, 1.0f, 1.0f, 1.0f};

  void UpdateAdaptiveScale();
  void Start() override { UpdateAdaptiveScale(); }
  void Update(float /*_deltaTime*/) override { UpdateAdaptiveScale(); }

 private:
  bool m_isApplied = false;
  uint64_t m_appliedTreeVersion = 0;
  engine::Vec4 m_appliedScale{};
};

}  // namespace game
