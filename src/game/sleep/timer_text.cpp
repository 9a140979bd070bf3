/*
 * Writes the count-down's remaining whole seconds into the text element. The element is taken once
 * at the start and the counter when first needed; both are held weakly, so the loss of either ends
 * in an early return.
 */
#include "game/sleep/timer_text.h"

#include <fmt/format.h>

#include "engine/world.h"
#include "game/sleep/time_counter.h"

namespace game {

std::string TimerText::FormatTime(uint32_t _seconds) { return fmt::format("{:02}:{:02}", _seconds / 60, _seconds % 60); }

void TimerText::Start() {
  m_Text = gameObject().GetComponent<engine::Text>();
  UpdateText();
}

void TimerText::Update(float /*_deltaTime*/) { UpdateText(); }

void TimerText::UpdateText() {
  engine::Text* text = m_Text.Get();
  if (!text) return;
  // Found again only once the counter's object is gone, not searched every frame.
  if (!m_timeCounter) {
    engine::GameObject* timer = world().Find("Timer");
    m_timeCounter = timer ? timer->GetComponent<TimeCounter>() : nullptr;
  }
  const TimeCounter* counter = m_timeCounter.Get();
  // With no counter the text keeps what it showed last.
  if (!counter) return;
  m_shownTime.Show(*text, counter->GetUnixTimeLimit(), FormatTime);
}

}  // namespace game
