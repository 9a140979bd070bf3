// The start and wake buttons under "TimerButton". A start on the free screen with a chosen time
// begins the sleep (with no time chosen it says so); the wake button, shown during a sleep, asks
// whether to wake the anima early.
#pragma once

#include "engine/object.h"
#include "engine/task.h"

namespace game {

class ButtonTimerStart : public engine::Component {
 public:
  void OnClick();

 private:
  engine::Task WaitInvalidTimeMsgWin();
};

class ButtonTimerWake : public engine::Component {
 public:
  void OnClick();

 private:
  engine::Task WaitWakeMsgWin();
};

}  // namespace game
