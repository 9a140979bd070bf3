// The count-down of a sleep, on the home scene's "Timer": the chosen duration and the time that
// remains, counted down each frame while enabled. While no sleep runs the time slider writes
// both times; during a sleep only the remaining time moves.
//
// The remaining time is counted in double precision beside the 32-bit field: taking each
// frame's time off a float loses up to half a unit of its last place per frame, which over a
// two-hour sleep at 60 frames a second adds up to many seconds. The float field always holds the
// counted value rounded; a value written into it directly is taken over at the next count.
#pragma once

#include <cstdint>

#include "engine/object.h"

namespace game {

class TimeCounter : public engine::Component {
 public:
  float m_fTimeLimit = 0.0f;    // seconds remaining, never negative
  float m_fSettingTime = 0.0f;  // seconds chosen for the sleep
  bool m_isEnableTimeCount = false;

  void Update(float _deltaTime) override;

  void BeginCount() noexcept { m_isEnableTimeCount = true; }
  // Stops counting; the remaining time stays.
  void EndCount() noexcept { m_isEnableTimeCount = false; }
  void ResetCount() noexcept;
  // Sets both times; values of 0 or below become 0.
  void SetTimeLimit(float _fTime) noexcept;
  // Takes time off the remaining time (a negative value lengthens it); it stops at 0.
  void CalcTimeLimitByDeltaTime(float _fTime) noexcept;

  [[nodiscard]] bool IsEnableTimeCount() const noexcept { return m_isEnableTimeCount; }
  [[nodiscard]] float GetTimeLimit() const noexcept { return m_fTimeLimit; }
  // Whole seconds, rounded down.
  [[nodiscard]] uint32_t GetUnixTimeLimit() const noexcept { return static_cast<uint32_t>(m_fTimeLimit); }
  [[nodiscard]] uint32_t GetUnixSettingTime() const noexcept { return static_cast<uint32_t>(m_fSettingTime); }

 private:
  // The counted remaining time; it follows m_fTimeLimit when that was written from outside.
  [[nodiscard]] double ExactTimeLimit() noexcept;
  // Takes `_seconds` off the remaining time, stopping at 0; true when that left nothing.
  bool TakeOff(double _seconds) noexcept;

  double m_dTimeLimit = 0.0;
};

}  // namespace game
