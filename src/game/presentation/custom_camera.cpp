/*
 * Applies one aspect scale in two places: a camera's projection and the materials of an object's
 * images. Both components recompute the scale from the current screen, so a resized window is
 * followed without any event. The camera applies it anew each time, while the material side
 * remembers what it last wrote and skips the walk through the tree when nothing changed.
 */
#include "game/presentation/custom_camera.h"

#include "engine/engine.h"
#include "engine/material.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace game {
namespace {

void SetOnImages(engine::GameObject& _o, const engine::Vec4& _scale) {
  for (const auto& c : _o.components()) {
    if (auto* image = c->As<engine::Image>()) image->material().SetVector("_AdaptiveScale", _scale);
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
  // Starts again from the unscaled projection; without the reset the scale would multiply onto
  // itself with every call.
  camera->ResetProjectionMatrix();
  camera->SetProjectionMatrix(camera->projectionMatrix() *
                              engine::Matrix4x4::Scale(m_adaptiveScale.x, m_adaptiveScale.y, m_adaptiveScale.z));
}

void MaterialAdaptiveScaler::UpdateAdaptiveScale() {
  screenAspectRatio = ScreenAspectRatio(world().engine().screen(), baseAspectRatio);
  m_adaptiveScale = AdaptiveScale(baseAspectRatio, screenAspectRatio);
  // The materials already hold this scale unless the screen's shape or the tree (an image
  // added, a model swapped) changed since they were given it.
  const uint64_t tree = world().treeVersion();
  if (m_isApplied && tree == m_appliedTreeVersion && m_adaptiveScale == m_appliedScale) return;
  SetOnImages(gameObject(), m_adaptiveScale);
  // Remembers what was written, for the early return above to compare with.
  m_isApplied = true;
  m_appliedTreeVersion = tree;
  m_appliedScale = m_adaptiveScale;
}

}  // namespace game
