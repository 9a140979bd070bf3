#include "game/presentation/custom_camera.h"

#include "engine/engine.h"
#include "engine/material.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace game {
namespace {

void SetOnImages(engine::GameObject& _o, const engine::Vec4& _scale) {
  for (const auto& c : _o.components()) {
    if (auto* image = dynamic_cast<engine::Image*>(c.get())) image->material().SetVector("_AdaptiveScale", _scale);
  }
  for (const auto& child : _o.children()) SetOnImages(*child, _scale);
}

}  // namespace

void CustomCamera::UpdateAdaptiveScale() {
  screenAspectRatio = ScreenAspectRatio(world().engine().screen(), baseAspectRatio);
  m_adaptiveScale = AdaptiveScale(baseAspectRatio, screenAspectRatio);
}

void CustomCamera::OnPreCull() {
  UpdateAdaptiveScale();
  auto* camera = gameObject().GetComponent<engine::Camera>();
  if (!camera) return;
  camera->ResetProjectionMatrix();
  camera->SetProjectionMatrix(camera->projectionMatrix() *
                              engine::Matrix4x4::Scale(m_adaptiveScale.x, m_adaptiveScale.y, m_adaptiveScale.z));
}

void MaterialAdaptiveScaler::UpdateAdaptiveScale() {
  screenAspectRatio = ScreenAspectRatio(world().engine().screen(), baseAspectRatio);
  m_adaptiveScale = AdaptiveScale(baseAspectRatio, screenAspectRatio);
  SetOnImages(gameObject(), m_adaptiveScale);
}

}  // namespace game
