#include "game/sleep/sleep_manager.h"

#include <cmath>
#include <limits>

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/world.h"
#include "game/foundation/debug_utility.h"

namespace game {

namespace {

// Whole seconds of an absence, as the count-down takes them off.
uint32_t WholeSeconds(double _seconds) noexcept {
  if (!(_seconds > 0.0)) return 0;
  if (_seconds >= static_cast<double>(std::numeric_limits<uint32_t>::max())) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(std::trunc(_seconds));
}

}  // namespace

void SleepManager::Start() {
  // The end is judged after every Update of the frame, so the sleep succeeds in the frame the
  // count-down reaches zero wherever "Timer" sits in the tree.
  StartCoroutine(WatchCountEnd());
}

void SleepManager::Update(float /*_deltaTime*/) {
  if (!m_TimeCounterComp) {
    engine::GameObject* timer = world().Find(TIMER_OBJECT_NAME);
    if (timer) m_TimeCounterComp = timer->GetComponent<TimeCounter>();
  }
}

engine::Task SleepManager::WatchCountEnd() {
  for (;;) {
    co_await engine::NextFrame();
    TimeCounter* counter = m_TimeCounterComp.Get();
    if (counter && m_isSleep && !counter->IsEnableTimeCount()) {
      m_isResultSuccess = true;
      EndSleep();
    }
  }
}

bool SleepManager::CheckCounter(const char* _caller) const {
  if (m_TimeCounterComp) return true;
  engine::Log::Error("assertion failed: [SleepManager] {} needs the TimeCounter of \"{}\"; call it after the scene's pre-build",
                     _caller, TIMER_OBJECT_NAME);
  return false;
}

void SleepManager::BeginSleep() {
  if (!CheckCounter("BeginSleep")) return;
  m_TimeCounterComp->BeginCount();
  m_isSleep = true;
  m_isResultSuccess = false;
  world().engine().clearUserLeave();
}

void SleepManager::EndSleep() {
  if (!CheckCounter("EndSleep")) return;
  m_TimeCounterComp->EndCount();
  m_isSleep = false;
}

uint32_t SleepManager::GetUnixTimeLimit() const noexcept {
  const TimeCounter* counter = m_TimeCounterComp.Get();
  return counter ? counter->GetUnixTimeLimit() : 0;
}

uint32_t SleepManager::GetUnixSettingTime() const noexcept {
  const TimeCounter* counter = m_TimeCounterComp.Get();
  return counter ? counter->GetUnixSettingTime() : 0;
}

void SleepManager::OnApplicationPause(bool _isPause) {
  if (!m_isSleep) return;
  engine::Engine& eng = world().engine();
  if (_isPause) {
    m_beginPauseTime = eng.clock().NowTicks();
    return;
  }

  const bool isExecSuspend = !eng.isUserLeave();
  eng.clearUserLeave();
  DebugUtility::Print("[SleepManager] isExecSuspend:{}", isExecSuspend ? "True" : "False");

  double span = static_cast<double>(eng.clock().NowTicks() - m_beginPauseTime) / static_cast<double>(engine::TICKS_PER_SECOND);
  if (span < 0.0) {
    // The clock was set back while away: how long the player was gone is unknown, and a
    // change of clock is no reason to break the sleep.
    engine::Log::Warning("[SleepManager] the clock went back {:.0f} s while the app was away; the absence counts as no time", -span);
    span = 0.0;
  }
  if (!isExecSuspend && span >= LEAVE_FAIL_SECONDS) {
    EndSleep();
    return;
  }
  if (!CheckCounter("OnApplicationPause")) return;
  // Counting stays on: when this leaves nothing, the counter stops itself in its next frame and
  // the sleep ends in success.
  m_TimeCounterComp->CalcTimeLimitByDeltaTime(static_cast<float>(WholeSeconds(span)));
}

}  // namespace game
