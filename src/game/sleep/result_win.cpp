/*
 * Puts the scores and the growth of a rest into the window's texts. SetScore and SetGrowth only
 * store values; Update copies them to the texts on each frame the window is open. Clear leaves the
 * stored values alone, so it can run after they are filled.
 */
#include "game/sleep/result_win.h"

#include <string>

#include "engine/log.h"

namespace game {

void ResultWin::Start() {
  size_t present = 0;
  // Counts the references that are set, not the slots: four slots with one empty give 3 and are
  // reported.
  for (const auto& text : m_ScoreTexts) present += text ? 1 : 0;
  if (present != LINE_NUM) {
    engine::Log::Error("[ResultWin] '{}' has {} of its {} score texts: set m_ScoreTexts in the scene", gameObject().PathName(),
                       present, LINE_NUM);
  }
}

// A line without a slot or a living text is skipped, so an incomplete layout still shows its other
// lines.
void ResultWin::SetLineText(size_t _line, const std::string& _text) {
  if (_line >= m_ScoreTexts.size()) return;
  if (engine::Text* text = m_ScoreTexts[_line].Get()) text->SetText(_text);
}

void ResultWin::Clear() {
  for (size_t line = 0; line < LINE_NUM; ++line) SetLineText(line, "0");
  m_nowCountKind = ResultWinTextKind::BASE_SCORE;
  m_fCountupTime = 0.0f;
  MsgWin::Clear();
}

void ResultWin::Update(float /*_deltaTime*/) {
  if (!IsOpen()) return;
  for (size_t line = 0; line < LINE_NUM; ++line) SetLineText(line, std::to_string(m_ResultWinInfos[line].score));
  if (engine::Text* text = m_ExpGainedText.Get()) text->SetText(ExpGainedText(m_expGained));
  if (engine::Text* text = m_LevelReachedText.Get()) text->SetText(LevelReachedText(m_levelBefore, m_levelReached));
}

void ResultWin::SetGrowth(uint32_t _expGained, uint32_t _levelBefore, uint32_t _levelReached) noexcept {
  m_expGained = _expGained;
  m_levelBefore = _levelBefore;
  m_levelReached = _levelReached;
}

std::string ResultWin::ExpGainedText(uint32_t _exp) { return "+" + std::to_string(_exp); }

std::string ResultWin::LevelReachedText(uint32_t _before, uint32_t _reached) {
  if (_before == _reached) return "Lv " + std::to_string(_reached);
  return "Lv " + std::to_string(_before) + " → " + std::to_string(_reached);
}

}  // namespace game
