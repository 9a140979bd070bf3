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
  static constexpr double LEAVE_FAIL_SECONDS = 10.0;
  static constexpr const char* TIMER_OBJECT_NAME = "Timer";

  // Found on the first frame; BeginSleep and EndSleep need it.
  engine::Weak<TimeCounter> m_TimeCounterComp;
  // Local wall-clock ticks of the last move to the background during a sleep.
  int64_t m_beginPauseTime = 0;
  bool m_isSleep = false;
  // The outcome of the last sleep; cleared only by the next BeginSleep.
  bool m_isResultSuccess = false;

  void Start() override;
  void Update(float _deltaTime) override;
  void OnApplicationPause(bool _isPause) override;

  // Starts the count-down. A chosen leave from before the sleep is forgotten, so it cannot count
  // against this one.
  void BeginSleep();
  // Stops the count-down where it is; called before it ran out, the sleep has failed.
  void EndSleep();

  [[nodiscard]] bool IsSleeping() const noexcept { return m_isSleep; }
  [[nodiscard]] bool IsSleepSuccess() const noexcept { return m_isResultSuccess; }
  // The counter's whole seconds (0 while it is not known yet).
  [[nodiscard]] uint32_t GetUnixTimeLimit() const noexcept;
  [[nodiscard]] uint32_t GetUnixSettingTime() const noexcept;

 private:
  // False, with the failed condition logged, while the counter is not known.
  bool CheckCounter(const char* _caller) const;
  engine::Task WatchCountEnd();
};

}  // namespace game
