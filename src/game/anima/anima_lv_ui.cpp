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

// Steps an elapsed time and gives the fraction done; a duration of 0 or less is done at once.
float Advance(float& _elapsed, float _duration, float _deltaTime, bool& _finished) {
  _elapsed += _deltaTime;
  _finished = false;
  if (_duration <= _elapsed) {
    _elapsed = _duration;
    _finished = true;
  }
  return _duration <= 0.0f ? 1.0f : _elapsed / _duration;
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
  if (engine::Text* text = m_LvText.Get()) text->SetText(std::to_string(_level));
}

void AnimaLvUI::UpdatePanel(const BaseAnima& _anima) {
  const bool isLevelUp = _anima.SimulateAddPreExp(true, false, 0).first != _anima.m_level;
  if (engine::GameObject* base = m_BasePanelObj.Get()) base->SetActive(!isLevelUp);
  if (engine::GameObject* up = m_LvUpPanelObj.Get()) up->SetActive(isLevelUp);
}

void AnimaLvUI::UpdateFrame(const BaseAnima& _anima) {
  if (m_isFrameSetupEnd) return;
  const auto grade = static_cast<uint32_t>(AnimaDef::GetPanelFrameType(_anima.m_level));
  const std::string spriteName = fmt::format("LVF_fr{:04d}0", grade);
  // A missing sprite leaves the frame empty; the flag still stops the look-up repeating.
  if (engine::Image* image = m_FrameImage.Get()) image->SetSprite(GameWorldResources::FindLvFrame(spriteName));
  m_isFrameSetupEnd = true;
}

void AnimaLvUI::UpdateEvolveText(const BaseAnima& _anima) {
  if (engine::GameObject* panel = m_EvolveLvPanelObj.Get()) panel->SetActive(m_isEvolveLvPanelEnable);
  if (!m_isEvolveLvPanelEnable) return;
  if (engine::Text* text = ChildText(m_EvolveLvPanelObj, EVOLVE_LV_TEXT_NAME)) text->SetText(std::to_string(_anima.GetEvolutionLevel()));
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
  const uint32_t level = anima->GetEvolutionLevel();
  text->SetText(level == 0 ? std::string() : "EvoLv." + std::to_string(level));
}

void MaxLvText::Update(float /*_deltaTime*/) {
  const BaseAnima* anima = BaseAnima::SearchDisplayed();
  auto* text = gameObject().GetComponent<engine::Text>();
  if (!anima || !text) return;
  text->SetText(" /" + std::to_string(anima->GetMaxLevel()));
}

// ---- SimpleAnime

void SimpleAnime::Start() { m_refCGroupComp = gameObject().GetComponent<engine::CanvasGroup>(); }

void SimpleAnime::Begin() noexcept {
  m_isDoingAnime = true;
  m_fPosAnimeTime = 0.0f;
  m_fAlphaAnimeTime = 0.0f;
}

void SimpleAnime::Clear() noexcept {
  m_fPosAnimeTime = 0.0f;
  m_fAlphaAnimeTime = 0.0f;
}

void SimpleAnime::Update(float _deltaTime) {
  if (!m_isDoingAnime) return;
  bool moveDone = false;
  const float moveF = Advance(m_fPosAnimeTime, m_fMovePosAnimeTime, _deltaTime, moveDone);
  const engine::Vec2 pos = m_fMovePosAnimeTime <= 0.0f
                               ? m_vEndPos
                               : engine::Vec2{m_vStartPos.x + (m_vEndPos.x - m_vStartPos.x) * moveF,
                                              m_vStartPos.y + (m_vEndPos.y - m_vStartPos.y) * moveF};
  gameObject().transform().position = engine::Vec3{pos.x, pos.y, 0.0f};

  bool fadeDone = false;
  const float fadeF = Advance(m_fAlphaAnimeTime, m_fMoveAlphaAnimeTime, _deltaTime, fadeDone);
  const float alpha = m_fMoveAlphaAnimeTime <= 0.0f ? m_fEndAlpha : m_fStartAlpha + (m_fEndAlpha - m_fStartAlpha) * fadeF;
  if (engine::CanvasGroup* group = m_refCGroupComp.Get()) group->m_alpha = alpha;

  if (moveDone && fadeDone) m_isDoingAnime = false;
}

// ---- AnimaTouchTrigger

void AnimaTouchTrigger::OnClick() {
  BaseAnima* anima = BaseAnima::SearchDisplayed();
  if (!anima) return;
  anima->m_animaTouchMotNumber = 1;
  SoundManager::PlaySE(TOUCH_SE_NAME);
}

}  // namespace game
