/*
 * Counts the remaining time down in a double and mirrors it in the float field. Each deduction
 * goes through TakeOff, whose result tells Update when to switch the counting off.
 */
#include "game/sleep/time_counter.h"

namespace game {

double TimeCounter::ExactTimeLimit() noexcept {
  // The double is compared after rounding, so its extra digits do not look like a write from
  // outside and are kept.
  if (static_cast<float>(m_dTimeLimit) != m_fTimeLimit) m_dTimeLimit = m_fTimeLimit;
  return m_dTimeLimit;
}

bool TimeCounter::TakeOff(double _seconds) noexcept {
  // Taking 1.5 s off a remaining 1 s gives -0.5, which is stored as 0 and reported as the end.
  const double rest = ExactTimeLimit() - _seconds;
  m_dTimeLimit = rest <= 0.0 ? 0.0 : rest;
  m_fTimeLimit = static_cast<float>(m_dTimeLimit);
  return rest <= 0.0;
}

void TimeCounter::ResetCount() noexcept {
  m_isEnableTimeCount = false;
  m_fTimeLimit = 0.0f;
  m_fSettingTime = 0.0f;
  m_dTimeLimit = 0.0;
}

void TimeCounter::SetTimeLimit(float _fTime) noexcept {
  const float time = _fTime <= 0.0f ? 0.0f : _fTime;
  m_fTimeLimit = time;
  m_fSettingTime = time;
  m_dTimeLimit = time;
}

void TimeCounter::CalcTimeLimitByDeltaTime(float _fTime) noexcept { (void)TakeOff(_fTime); }

void TimeCounter::Update(float _deltaTime) {
  if (!m_isEnableTimeCount) return;
  // The counter stops itself; whoever waits for the end sees it no longer counting.
  if (TakeOff(_deltaTime)) m_isEnableTimeCount = false;
}

}  // namespace game
