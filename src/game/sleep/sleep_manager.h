// The sleep itself, on the home scene's root "MainGame": starts and ends a sleep, notices when
// the count-down of "Timer" has run out, and judges each return to the app.
//
// A sleep ends in success only when the count-down reaches zero. It fails when the player
// confirms waking early (`EndSleep`) or comes back after choosing to leave the app for
// LEAVE_FAIL_SECONDS or more; any other absence is counted as slept time. Nothing of a running
// sleep is stored: it lives as long as the home scene.
#pragma once

#include <cstdint>

#include "engine/object.h"
#include "game/sleep/time_counter.h"

namespace game {

class SleepManager : public engine::Component {
 public:
  // How the last sleep ended: the failure window tells a woken anima from a left app.
  enum class SleepEnd : uint32_t { NONE, SUCCESS, WOKEN, LEFT };

  static constexpr double LEAVE_FAIL_SECONDS = 10.0;
  static constexpr const char* TIMER_OBJECT_NAME = "Timer";

  // The window's title while the home scene runs: "Nappet - MM:SS" with the remaining time
  // during a sleep, else "Nappet".
  static constexpr const char* WINDOW_TITLE = "Nappet";
  // The title and the notice's heading after a rest that ended while the game was not in front.
  static constexpr const char* RESTED_TITLE = "Rested!";

  void Start() override;
  void Update(float _deltaTime) override;
  void OnDestroy() override;
  void OnApplicationPause(bool _isPause) override;

  // Starts the count-down. A chosen leave from before the sleep is forgotten, so it cannot count
  // against this one.
  void BeginSleep();
  // Stops the count-down where it is; called before it ran out, the sleep has failed.
  void EndSleep();

  [[nodiscard]] bool IsSleeping() const noexcept { return m_isSleep; }
  [[nodiscard]] bool IsSleepSuccess() const noexcept { return m_isResultSuccess; }
  // NONE while a sleep runs and before the first one.
  [[nodiscard]] SleepEnd GetSleepEnd() const noexcept { return m_sleepEnd; }
  [[nodiscard]] static const char* SleepEndName(SleepEnd _end) noexcept;
  // The counter's whole seconds (0 while it is not known yet).
  [[nodiscard]] uint32_t GetUnixTimeLimit() const noexcept;
  [[nodiscard]] uint32_t GetUnixSettingTime() const noexcept;
  // The count-down this sleep runs on ("Timer"), null until the first frame found it.
  [[nodiscard]] TimeCounter* GetTimeCounter() const noexcept { return m_TimeCounterComp.Get(); }
  // Whole seconds counted down so far: the chosen time less the remaining time (rounded up, so a
  // rest cut after 120.4 s counts 120).
  [[nodiscard]] uint32_t GetUnixCountedTime() const noexcept;
  // Local wall-clock ticks of the last BeginSleep.
  [[nodiscard]] int64_t GetBeginSleepTime() const noexcept { return m_beginSleepTime; }
  // True once for each rest begun (and only when one was begun): the caller writes its journal
  // entry, so that a rest whose end is noticed twice is written once.
  [[nodiscard]] bool TakeRestToRecord() noexcept {
    const bool take = m_isRestToRecord;
    m_isRestToRecord = false;
    return take;
  }

 private:
  // False, with the failed condition logged, while the counter is not known.
  bool CheckCounter(const char* _caller) const;
  engine::Task WatchCountEnd();
  // Stops the count-down and records how and when the sleep ended, in the log too.
  void FinishSleep(SleepEnd _end, double _awaySeconds = 0.0);
  // A rest that ended while the player looks elsewhere: a notice, the window's call for attention
  // and the title "Rested!" until the game is in front again.
  void TellPlayerAway();

  void UpdateWindowTitle();

  // Found on the first frame; BeginSleep and EndSleep need it.
  engine::Weak<TimeCounter> m_TimeCounterComp;
  // Local wall-clock ticks of the last move to the background during a sleep.
  int64_t m_beginPauseTime = 0;
  bool m_isSleep = false;
  // The outcome of the last sleep; cleared only by the next BeginSleep.
  bool m_isResultSuccess = false;
  SleepEnd m_sleepEnd = SleepEnd::NONE;
  // The whole seconds the title shows; NO_TITLE_SECONDS while it shows no time.
  static constexpr uint32_t NO_TITLE_SECONDS = 0xFFFFFFFFu;
  static constexpr uint32_t RESTED_TITLE_SECONDS = 0xFFFFFFFEu;  // the title shows "Rested!"
  bool m_restedUnseen = false;
  uint32_t m_titleSeconds = NO_TITLE_SECONDS - 2;
  int64_t m_beginSleepTime = 0;  // local ticks of BeginSleep, for the log and the journal
  bool m_isRestToRecord = false;
};

}  // namespace game
