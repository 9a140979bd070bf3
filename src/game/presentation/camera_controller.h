// A development aid for desktop runs: while either Alt key and the right mouse button are held,
// moving the mouse turns the camera on this object (pitch from vertical movement, yaw from
// horizontal), the pitch kept within [m_rotY_min, m_rotY_max].
//
// It works only in a desktop build with the debug tools compiled in (NAPPET_DEBUG_PRINT, on by
// default in Debug builds such as the asan preset); elsewhere it switches itself off when it
// starts, so a shipped scene may carry it.
#pragma once

#include "engine/object.h"
#include "engine/transform.h"

namespace game {

class CameraController : public engine::Component {
 public:
  // Mouse movement in the units of the original's mouse axes: a tenth of a degree per pixel
  // at speed 1.
  static constexpr float MOUSE_AXIS_PER_PIXEL = 0.1f;

  engine::Vec3 m_rot_angle{};
  float m_move_speed = 1.0f;
  float m_rotY_max = 0.0f;
  float m_rotY_min = -60.0f;

  [[nodiscard]] static bool IsDevelopmentRun() noexcept;

  void Start() override;
  void Update(float _deltaTime) override;

  // The Euler angles after adding `m_rot_angle` to `_angles`: the pitch in -180 to 180 degrees,
  // clamped to [m_rotY_min, m_rotY_max].
  [[nodiscard]] engine::Vec3 TurnedAngles(engine::Vec3 _angles) const noexcept;

 private:
  void ApplyRotation();
};

}  // namespace game
