/*
 * Each frame the level panel looks up the displayed anima, works out the level its pending
 * experience would reach, and feeds that to the level text and to the choice between the base and
 * the level-up panel. The frame is set up once and then left until RefreshUI or Start clears the
 * flag, while the evolution and maximum level panels are refreshed on every pass. The two small
 * text components read their figure from the same anima. The tap handler plays a sound and leaves
 * a number on the anima for its own per-frame step to pick up.
 */
#include "game/anima/anima_lv_ui.h"

#include <fmt/format.h>

#include <string>

#include "game/anima/base_anima.h"
#include "game/resources/game_world_resources.h"
#include "game/sound/sound_manager.h"

namespace game {

namespace {

engine::Text* ChildText(const engine::Weak<engine::GameObject>& _panel, const char* _childName) {
  engine::GameObject* panel = _panel.Get();
  engine::GameObject* child = panel ? panel->FindChild(_childName) : nullptr;
  return child ? child->GetComponent<engine::Text>() : nullptr;
}

}  // namespace

// ---- AnimaLvUI

void AnimaLvUI::Update(float /*_deltaTime*/) {
  BaseAnima* anima = BaseAnima::SearchDisplayed();
  if (!anima) return;
  UpdateLvText(anima->SimulateAddPreExp(true, false, 0).first);
  UpdatePanel(*anima);
  UpdateFrame(*anima);
  UpdateEvolveText(*anima);
  UpdateMaxLvText(*anima);
}

void AnimaLvUI::UpdateLvText(uint32_t _level) {
  if (engine::Text* text = m_LvText.Get()) m_shownLevel.Show(*text, _level, [](uint32_t _n) { return std::to_string(_n); });
}

void AnimaLvUI::UpdatePanel(const BaseAnima& _anima) {
  // With m_level 7 and pending experience that reaches level 9, the level-up panel shows and the
  // base panel hides. Pending experience short of the next level keeps the base panel.
  const bool isLevelUp = _anima.SimulateAddPreExp(true, false, 0).first != _anima.m_level;
  if (engine::GameObject* base = m_BasePanelObj.Get()) base->SetActive(!isLevelUp);
  if (engine::GameObject* up = m_LvUpPanelObj.Get()) up->SetActive(isLevelUp);
}

void AnimaLvUI::UpdateFrame(const BaseAnima& _anima) {
  if (m_isFrameSetupEnd) return;
  // Uses the stored level, not the simulated one, so a pending level-up does not change the frame.
  // Grade 3 gives the name LVF_fr00030.
  const auto grade = static_cast<uint32_t>(AnimaDef::GetPanelFrameType(_anima.m_level));
  const std::string spriteName = fmt::format("LVF_fr{:04d}0", grade);
  // A missing sprite leaves the frame empty; the flag still stops the look-up repeating.
  if (engine::Image* image = m_FrameImage.Get()) image->SetSprite(GameWorldResources::FindLvFrame(spriteName));
  m_isFrameSetupEnd = true;
}

void AnimaLvUI::UpdateEvolveText(const BaseAnima& _anima) {
  if (engine::GameObject* panel = m_EvolveLvPanelObj.Get()) panel->SetActive(m_isEvolveLvPanelEnable);
  if (!m_isEvolveLvPanelEnable) return;
  if (engine::Text* text = ChildText(m_EvolveLvPanelObj, EVOLVE_LV_TEXT_NAME))
    text->SetText(std::to_string(_anima.GetEvolutionLevel()));
}

void AnimaLvUI::UpdateMaxLvText(const BaseAnima& _anima) {
  if (engine::GameObject* panel = m_MaxLvPanelObj.Get()) panel->SetActive(m_isMaxLvPanelEnable);
  if (!m_isMaxLvPanelEnable) return;
  if (engine::Text* text = ChildText(m_MaxLvPanelObj, MAX_LV_TEXT_NAME)) text->SetText(std::to_string(_anima.GetMaxLevel()));
}

// ---- EvoLvText, MaxLvText

void EvoLvText::Update(float /*_deltaTime*/) {
  const BaseAnima* anima = BaseAnima::SearchDisplayed();
  auto* text = gameObject().GetComponent<engine::Text>();
  if (!anima || !text) return;
  m_shown.Show(*text, anima->GetEvolutionLevel(),
               [](uint32_t _level) { return _level == 0 ? std::string() : "EvoLv." + std::to_string(_level); });
}

void MaxLvText::Update(float /*_deltaTime*/) {
  const BaseAnima* anima = BaseAnima::SearchDisplayed();
  auto* text = gameObject().GetComponent<engine::Text>();
  if (!anima || !text) return;
  m_shown.Show(*text, anima->GetMaxLevel(), [](uint32_t _level) { return " /" + std::to_string(_level); });
}

// ---- AnimaTouchTrigger

void AnimaTouchTrigger::OnClick() {
  BaseAnima* anima = BaseAnima::SearchDisplayed();
  if (!anima) return;
  // Lasts for one step: BaseAnima::Update writes it to the controller and then sets it back to 0.
  anima->m_animaTouchMotNumber = 1;
  SoundManager::PlaySE(TOUCH_SE_NAME);
}

}  // namespace game
