#include "game/sleep/time_counter.h"

namespace game {

void TimeCounter::ResetCount() noexcept {
  m_isEnableTimeCount = false;
  m_fTimeLimit = 0.0f;
  m_fSettingTime = 0.0f;
}

void TimeCounter::SetTimeLimit(float _fTime) noexcept {
  const float time = _fTime <= 0.0f ? 0.0f : _fTime;
  m_fTimeLimit = time;
  m_fSettingTime = time;
}

void TimeCounter::CalcTimeLimitByDeltaTime(float _fTime) noexcept {
  const float rest = m_fTimeLimit - _fTime;
  m_fTimeLimit = rest <= 0.0f ? 0.0f : rest;
}

void TimeCounter::Update(float _deltaTime) {
  if (!m_isEnableTimeCount) return;
  const float rest = m_fTimeLimit - _deltaTime;
  m_fTimeLimit = rest <= 0.0f ? 0.0f : rest;
  // The counter stops itself; whoever waits for the end sees it no longer counting.
  if (rest <= 0.0f) m_isEnableTimeCount = false;
}

}  // namespace game
