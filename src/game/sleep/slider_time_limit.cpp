/*
 * Turns the slider's position into the length of the next sleep and the experience it would bring.
 * The start of the component and each value change run UpdateSliderInfo, which reads the slider
 * afresh and writes to the count-down and the displayed anima. The value handler also plays the
 * tick sound, spaced by the clock time of the last one.
 */
#include "game/sleep/slider_time_limit.h"

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/anima/base_anima.h"
#include "game/core/game_def.h"
#include "game/scenes/game_utility.h"
#include "game/sleep/button_nuts.h"
#include "game/sleep/time_counter.h"
#include "game/sleep/truncate.h"
#include "game/sound/sound_manager.h"

namespace game {

engine::Slider* SliderTimeLimit::GetSlider() const noexcept { return gameObject().GetComponent<engine::Slider>(); }

void SliderTimeLimit::OnTriggerPointerDown() { SoundManager::PlaySE("slider_down"); }

void SliderTimeLimit::UpdateSliderInfo() {
  const engine::Slider* slider = GetSlider();
  const float value = slider ? slider->value() : 0.0f;

  // SetTimeLimit writes both the remaining and the chosen time and keeps them at 0 or above.
  if (engine::GameObject* timer = world().Find("Timer")) {
    // Units become minutes, then seconds: a value of 12 at 5 minutes per unit sets 3600 s.
    if (auto* counter = timer->GetComponent<TimeCounter>()) counter->SetTimeLimit(value * CHANGE_TIME_SPACE * 60.0f);
  }

  const uint32_t pre = TruncateToUInt32(value * CHANGE_TIME_SPACE * GameDef::TIME_SLIDER_EXP_MAG);
  BaseAnima* anima = GameUtility::SearchDisplayAnimaInfo();
  if (!anima) return;
  anima->m_preExp = pre;

  uint32_t bonus = 0;
  if (engine::GameObject* nutsObj = world().Find("NutsButton")) {
    const auto* nuts = nutsObj->GetComponent<ButtonNuts>();
    // The bonus is only the part above `pre`, since the two are added up later; a factor of 1.5 on
    // 100 would leave 50.
    if (nuts && nuts->IsUseNuts()) bonus = TruncateToUInt32(GameDef::NUTS_EXP_BONUS_MAG * static_cast<float>(pre)) - pre;
  }
  // Written even when 0, so that switching the nuts off clears an earlier bonus.
  anima->m_preBonusExp = bonus;
}

void SliderTimeLimit::OnValueChanged() {
  UpdateSliderInfo();
  const engine::Slider* slider = GetSlider();
  // At 0 there is no tick, which also keeps Reset silent.
  if (!slider || slider->value() == 0.0f) return;
  const int64_t now = world().engine().clock().NowTicks();
  const int64_t elapsed = now - m_prevPlaySETime;
  // A clock set back counts as time passed: otherwise the slider would stay silent for as long
  // as the clock jumped.
  if (elapsed > static_cast<int64_t>(PLAY_SE_SPAN_MILLISECOND) * engine::TICKS_PER_MILLISECOND || elapsed < 0) {
    m_prevPlaySETime = now;
    SoundManager::PlaySE("timeslider");
  }
}

void SliderTimeLimit::Reset() {
  if (engine::Slider* slider = GetSlider()) slider->SetValue(0.0f);
}

}  // namespace game
