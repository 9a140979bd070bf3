#include "game/sleep/result_win.h"

#include <string>

#include "engine/log.h"

namespace game {

void ResultWin::Start() {
  size_t present = 0;
  for (const auto& text : m_ScoreTexts) present += text ? 1 : 0;
  if (present != LINE_NUM) {
    engine::Log::Error("[ResultWin] '{}' has {} of its {} score texts: set m_ScoreTexts in the scene", gameObject().PathName(), present,
                       LINE_NUM);
  }
}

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
}

}  // namespace game
