// The time slider of the home screen, on "SliderTimeLimit" beside the engine slider it reads.
// Its value sets the count-down on "Timer" and the experience a sleep of that length would add
// to the displayed anima (with the nut bonus while the nut toggle is on), and it ticks while
// the player drags it.
#pragma once

#include <cstdint>

#include "engine/object.h"

namespace engine {
class Slider;
}

namespace game {

class SliderTimeLimit : public engine::Component {
 public:
  // Set in the scene.
  int32_t PLAY_SE_SPAN_MILLISECOND = 80;  // least time between two tick sounds
  float CHANGE_TIME_SPACE = 5.0f;         // minutes per unit of slider value

  // Local wall-clock ticks of the last tick sound; 0 (the year 1) until the first.
  int64_t m_prevPlaySETime = 0;

  void Start() override { UpdateSliderInfo(); }

  // Bound to the slider's pointer events.
  void OnTriggerPointerDown();
  void OnTriggerPointerUp() {}
  // Bound to the slider's value change. The value is read from the slider itself, so a call
  // from code and one from the slider's event do the same.
  void OnValueChanged();
  void OnValueChanged(float /*_value*/) { OnValueChanged(); }

  // Writes the count-down's times and the displayed anima's pending experience and nut bonus
  // from the slider's value. Also called when the nut toggle changes.
  void UpdateSliderInfo();
  // Back to 0; the slider reports the change through its value handler.
  void Reset();

 private:
  [[nodiscard]] engine::Slider* GetSlider() const noexcept;
};

}  // namespace game
