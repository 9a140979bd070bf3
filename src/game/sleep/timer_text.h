// The time on the home screen as minutes and seconds, read each frame from the count-down on
// "Timer": the chosen duration while no sleep runs, the remaining time during a sleep.
#pragma once

#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/ui.h"

namespace game {

class TimeCounter;

class TimerText : public engine::Component {
 public:
  engine::Weak<engine::Text> m_Text;  // the text element of the own object, taken at start

  void Start() override;
  void Update(float _deltaTime) override;

  // Whole minutes, ":", seconds, each at least two digits: 3905 → "65:05", 7500 → "125:00".
  [[nodiscard]] static std::string FormatTime(uint32_t _seconds);

 private:
  void UpdateText();
  engine::Weak<TimeCounter> m_timeCounter;
  engine::ShownValue<uint32_t> m_shownTime;  // the seconds the text shows
};

}  // namespace game
