#include "game/presentation/camera_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/world.h"
#include "game/core/debug_utility.h"
#include "game/presentation/platform_objects.h"

namespace game {

bool CameraController::IsDevelopmentRun() noexcept {
  return DebugUtility::IsEnabled() && ActiveChangePlatform::BuildPlatform() == ActiveChangePlatform::PlatformTypes::DESKTOP;
}

void CameraController::Start() {
  if (!IsDevelopmentRun()) {
    SetEnabled(false);
    return;
  }
  ApplyRotation();
}

void CameraController::Update(float /*_deltaTime*/) {
  const engine::Input& input = world().engine().input();
  if (input.isAltHeld() && input.isMouseRightHeld()) {
    const engine::Vec2 d = input.mouseDelta();
    // Mouse up is a positive vertical axis; window pixels count down.
    m_rot_angle = {-d.y * MOUSE_AXIS_PER_PIXEL * m_move_speed, d.x * MOUSE_AXIS_PER_PIXEL * m_move_speed, 0.0f};
  }
  ApplyRotation();
}

engine::Vec3 CameraController::TurnedAngles(engine::Vec3 _angles) const noexcept {
  engine::Vec3 e{_angles.x + m_rot_angle.x, _angles.y + m_rot_angle.y, _angles.z + m_rot_angle.z};
  float pitch = std::fmod(e.x, 360.0f);
  if (pitch > 180.0f) pitch -= 360.0f;
  if (pitch < -180.0f) pitch += 360.0f;
  // A scene that sets the bounds the wrong way round still gets one bound, not a crossed pair.
  e.x = std::clamp(pitch, std::min(m_rotY_min, m_rotY_max), std::max(m_rotY_min, m_rotY_max));
  return e;
}

void CameraController::ApplyRotation() {
  if (auto* camera = gameObject().GetComponent<engine::Camera>()) camera->m_eulerAngles = TurnedAngles(camera->m_eulerAngles);
  m_rot_angle = {};
}

}  // namespace game
