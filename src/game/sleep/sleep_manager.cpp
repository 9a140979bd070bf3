#include "game/sleep/sleep_manager.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/notices.h"
#include "engine/task.h"
#include "engine/world.h"
#include "game/core/debug_utility.h"
#include "game/save/game_data_utility.h"
#include "game/sleep/sleep_reward.h"
#include "game/sleep/timer_text.h"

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
  UpdateWindowTitle();
}

void SleepManager::UpdateWindowTitle() {
  // "Rested!" stays until the player looks at the game again.
  if (m_restedUnseen && world().engine().notices().InFront()) m_restedUnseen = false;
  const uint32_t seconds = m_isSleep ? GetUnixTimeLimit() : (m_restedUnseen ? RESTED_TITLE_SECONDS : NO_TITLE_SECONDS);
  if (seconds == m_titleSeconds) return;
  m_titleSeconds = seconds;
  if (m_isSleep) {
    world().engine().SetWindowTitle(std::string(WINDOW_TITLE) + " - " + TimerText::FormatTime(seconds));
  } else {
    world().engine().SetWindowTitle(m_restedUnseen ? RESTED_TITLE : WINDOW_TITLE);
  }
}

uint32_t SleepManager::GetUnixCountedTime() const noexcept {
  const TimeCounter* counter = m_TimeCounterComp.Get();
  if (!counter) return 0;
  const double left = std::ceil(static_cast<double>(counter->GetTimeLimit()));
  const double chosen = static_cast<double>(GetUnixSettingTime());
  return left >= chosen ? 0 : static_cast<uint32_t>(chosen - left);
}

void SleepManager::OnDestroy() {
  // The game ends during a rest (the close question answered yes, or any other way out): the
  // rest is written as ended by quitting.
  if (m_isSleep) RecordUnrewardedRest(*this, RestOutcome::QUIT);
  world().engine().SetWindowTitle(WINDOW_TITLE);
}

engine::Task SleepManager::WatchCountEnd() {
  for (;;) {
    co_await engine::NextFrame();
    TimeCounter* counter = m_TimeCounterComp.Get();
    if (counter && m_isSleep && !counter->IsEnableTimeCount()) {
      m_isResultSuccess = true;
      FinishSleep(SleepEnd::SUCCESS);
    }
  }
}

bool SleepManager::CheckCounter(const char* _caller) const {
  return DebugUtility::Assert(static_cast<bool>(m_TimeCounterComp),
                              "[SleepManager] {} needs the TimeCounter of \"{}\"; call it after the scene's pre-build", _caller,
                              TIMER_OBJECT_NAME);
}

const char* SleepManager::SleepEndName(SleepEnd _end) noexcept {
  switch (_end) {
    case SleepEnd::NONE:
      return "NONE";
    case SleepEnd::SUCCESS:
      return "SUCCESS";
    case SleepEnd::WOKEN:
      return "WOKEN";
    case SleepEnd::LEFT:
      return "LEFT";
  }
  return "";
}

void SleepManager::BeginSleep() {
  if (!CheckCounter("BeginSleep")) return;
  m_TimeCounterComp->BeginCount();
  m_isSleep = true;
  m_isResultSuccess = false;
  m_sleepEnd = SleepEnd::NONE;
  world().engine().clearUserLeave();
  m_beginSleepTime = world().engine().clock().NowTicks();
  m_isRestToRecord = true;
  const uint32_t chosen = GetUnixSettingTime();
  engine::Log::Info("[SleepManager] rest begins: {} min {:02} s chosen", chosen / 60, chosen % 60);
  world().engine().notices().PrepareNotices();
  world().engine().notices().KeepScreenOn(true);
  world().engine().notices().ExpectRestEnd(static_cast<double>(GetUnixTimeLimit()), RESTED_TITLE,
                                           GameDataUtility::SearchText("main_rested_notice_msg"));
}

void SleepManager::EndSleep() {
  if (!CheckCounter("EndSleep")) return;
  // Called from outside while the sleep runs, this is the player waking the anima.
  if (m_isSleep) FinishSleep(SleepEnd::WOKEN);
  m_TimeCounterComp->EndCount();
  m_isSleep = false;
}

void SleepManager::FinishSleep(SleepEnd _end, double _awaySeconds) {
  if (!CheckCounter("EndSleep")) return;
  m_TimeCounterComp->EndCount();
  m_isSleep = false;
  m_sleepEnd = _end;
  world().engine().notices().KeepScreenOn(false);
  // The play-time totals of a whole rest reach their file now, not at the next minute.
  world().engine().prefs().RequestFlush();
  const double ran =
      static_cast<double>(world().engine().clock().NowTicks() - m_beginSleepTime) / static_cast<double>(engine::TICKS_PER_SECOND);
  const uint32_t left = GetUnixTimeLimit();
  switch (_end) {
    case SleepEnd::SUCCESS:
      engine::Log::Info("[SleepManager] rest ends: success, {} s chosen, {:.0f} s after it began", GetUnixSettingTime(), ran);
      TellPlayerAway();
      break;
    case SleepEnd::WOKEN:
      engine::Log::Info("[SleepManager] rest ends: woken with {} s left, no reward", left);
      break;
    case SleepEnd::LEFT:
      engine::Log::Info("[SleepManager] rest ends: left the game by choice for {:.1f} s (10 s or more) with {} s left, no reward",
                        _awaySeconds, left);
      break;
    case SleepEnd::NONE:
      break;
  }
  world().engine().notices().CancelRestEnd();
}

void SleepManager::TellPlayerAway() {
  engine::Notices& notices = world().engine().notices();
  if (notices.InFront()) return;
  const bool shown = notices.ShowNotice(RESTED_TITLE, GameDataUtility::SearchText("main_rested_notice_msg"));
  notices.RequestAttention();
  m_restedUnseen = true;
  engine::Log::Info("[SleepManager] the rest ended with the game not in front: {}",
                    shown ? "notice shown" : "no notice could be shown");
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
    engine::Log::Info("[SleepManager] the game is away during the rest ({}), {} s left",
                      eng.isUserLeave() ? "by choice" : "not by choice", GetUnixTimeLimit());
    return;
  }

  const bool isExecSuspend = !eng.isUserLeave();
  eng.clearUserLeave();
  DebugUtility::Print("[SleepManager] isExecSuspend:{}", isExecSuspend ? "True" : "False");

  double span = static_cast<double>(eng.clock().NowTicks() - m_beginPauseTime) / static_cast<double>(engine::TICKS_PER_SECOND);
  if (span < 0.0) {
    // The clock was set back while away: how long the player was gone is unknown, and a
    // change of clock is no reason to break the sleep.
    engine::Log::Warning("[SleepManager] the clock went back {:.0f} s while the app was away; the absence counts as no time",
                         -span);
    span = 0.0;
  }
  const char* how = isExecSuspend ? "not by choice" : "by choice";
  if (!isExecSuspend && span >= LEAVE_FAIL_SECONDS) {
    engine::Log::Info("[SleepManager] back after {:.1f} s away {}", span, how);
    FinishSleep(SleepEnd::LEFT, span);
    return;
  }
  if (!CheckCounter("OnApplicationPause")) return;
  // Counting stays on: when this leaves nothing, the counter stops itself in its next frame and
  // the sleep ends in success.
  const uint32_t counted = WholeSeconds(span);
  m_TimeCounterComp->CalcTimeLimitByDeltaTime(static_cast<float>(counted));
  engine::Log::Info("[SleepManager] back after {:.1f} s away {}; {} s counted as slept, {} s left", span, how, counted,
                    GetUnixTimeLimit());
}

}  // namespace game
