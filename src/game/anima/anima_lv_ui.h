// The displayed anima's growth on screen: the level (with the level a pending sleep would reach),
// the frame of its grade, the evolution and maximum levels; and the tap on the anima.
//
// The level displays find the displayed anima ("AnimaObj") each frame and do nothing while
// there is none.
#pragma once

#include <cstdint>

#include "engine/object.h"
#include "engine/ui.h"

namespace game {

class BaseAnima;

class AnimaLvUI : public engine::Component {
 public:
  static constexpr const char* EVOLVE_LV_TEXT_NAME = "EvolveLvText";
  static constexpr const char* MAX_LV_TEXT_NAME = "MaxLvText";

  engine::Weak<engine::GameObject> m_BasePanelObj;
  engine::Weak<engine::GameObject> m_LvUpPanelObj;
  engine::Weak<engine::GameObject> m_EvolveLvPanelObj;
  engine::Weak<engine::GameObject> m_MaxLvPanelObj;
  engine::Weak<engine::Image> m_FrameImage;
  engine::Weak<engine::Text> m_LvText;
  engine::ShownValue<uint32_t> m_shownLevel;  // the level m_LvText shows
  bool m_isEvolveLvPanelEnable = false;
  bool m_isMaxLvPanelEnable = false;
  bool m_isFrameSetupEnd = false;

  void Start() override { m_isFrameSetupEnd = false; }
  void Update(float _deltaTime) override;

  void RefreshUI() noexcept { m_isFrameSetupEnd = false; }
  void UpdateLvText(uint32_t _level);
  void UpdatePanel(const BaseAnima& _anima);
  void UpdateFrame(const BaseAnima& _anima);
  void UpdateEvolveText(const BaseAnima& _anima);
  void UpdateMaxLvText(const BaseAnima& _anima);
};

// "EvoLv.20" for a species that evolves at level 20; empty for one that does not evolve.
class EvoLvText : public engine::Component {
 public:
  void Update(float _deltaTime) override;

 private:
  engine::ShownValue<uint32_t> m_shown;
};

// " /50" behind a level number, for a species whose maximum level is 50.
class MaxLvText : public engine::Component {
 public:
  void Update(float _deltaTime) override;

 private:
  engine::ShownValue<uint32_t> m_shown;
};

// On the anima's tap area: a tap plays the touch motion and its sound.
class AnimaTouchTrigger : public engine::Component {
 public:
  static constexpr const char* TOUCH_SE_NAME = "anima_touch";
  void OnClick();
};

}  // namespace game
