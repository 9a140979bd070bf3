// The show after a successful sleep, whose reward is already stored: the experience bar fills
// level by level with level-up and frame-change effects, the score window shows the four score
// lines, a star effect closes the show. Everything happens in the event's step sequence.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/assets.h"
#include "engine/object.h"
#include "game/sleep/event_manager.h"

namespace game {

class SimpleAnime;

class EventSleepSuccess : public BaseEvent {
 public:
  static constexpr const char* FX_LEVEL_UP_PATH = "prefab/effect/FX_LevelUP";
  static constexpr const char* FX_FRAME_EVO_PATH = "prefab/effect/FX_FrameEvo";
  static constexpr const char* FX_GET_STAR_PATH = "prefab/effect/FX_GetStar";
  // The bar fills each level in this time.
  static constexpr float FILL_TIME_PER_LEVEL = 1.3f;

  std::vector<engine::Weak<SimpleAnime>> m_ltAnime;
  engine::TemplatePtr m_LevelUpEffectTemplate;
  engine::TemplatePtr m_FrameChangeEffectTemplate;
  engine::TemplatePtr m_StarEffectTemplate;

  void OnSetupEvent() override;
  void OnUpdate() override {}

 private:
  engine::Task Sequence();
};

}  // namespace game
