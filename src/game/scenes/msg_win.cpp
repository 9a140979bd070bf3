/*
 * Runs one window through open, answer and close. Open clears the old answer, a button finds its
 * window among its parents and records a new one, and Close hides the window but keeps the answer
 * readable. A waiting sequence polls this state, so the window has to be opened before it is
 * waited on.
 */
#include "game/scenes/msg_win.h"

#include <utility>

#include "engine/log.h"
#include "engine/ui.h"
#include "game/sound/sound_manager.h"

namespace game {

void MsgWin::Open() {
  m_resultID = MsgWinResultID::NONE;
  if (engine::GameObject* board = m_RefBlackBoardObj.Get()) board->SetActive(true);
  gameObject().SetActive(true);
  if (!m_sOpenSE.empty()) SoundManager::PlaySE(m_sOpenSE);
  m_isOpen = true;
}

void MsgWin::Close() {
  if (!m_isOpen) return;
  // The window is shared, so the next caller must find Yes with the primary look again. While No
  // is not primary this returns at once, which is why closing an OK window without these buttons
  // logs nothing.
  SetPrimaryAnswerNo(false);
  if (engine::GameObject* board = m_RefBlackBoardObj.Get()) board->SetActive(false);
  gameObject().SetActive(false);
  if (!m_sCloseSE.empty()) SoundManager::PlaySE(m_sCloseSE);
  m_isOpen = false;
}

void MsgWin::SetMsgText(const std::string& _sText) {
  engine::Text* text = m_RefWinTextComp.Get();
  if (!text) {
    engine::Log::Error("[MsgWin] '{}' has no text element for its message: set m_RefWinTextComp in the scene",
                       gameObject().PathName());
    return;
  }
  text->SetText(_sText);
}

void MsgWin::SetPrimaryAnswerNo(bool _isNo) {
  // The change below is a plain swap, and a second one would undo it, so a request for the look
  // already shown has to stop here.
  if (_isNo == m_isPrimaryAnswerNo) return;
  engine::GameObject* yes = gameObject().FindDescendant("ButtonYes", true);
  engine::GameObject* no = gameObject().FindDescendant("ButtonNo", true);
  if (!yes || !no) {
    engine::Log::Error("[MsgWin] '{}' has no ButtonYes and ButtonNo to trade looks", gameObject().PathName());
    return;
  }
  // The two answers trade their looks: the plate and the label's colour.
  auto* yesImage = yes->GetComponent<engine::Image>();
  auto* noImage = no->GetComponent<engine::Image>();
  if (yesImage && noImage) std::swap(yesImage->m_color, noImage->m_color);
  auto* yesLabel = yes->GetComponentInChildren<engine::Text>(true);
  auto* noLabel = no->GetComponentInChildren<engine::Text>(true);
  if (yesLabel && noLabel) std::swap(yesLabel->m_color, noLabel->m_color);
  m_isPrimaryAnswerNo = _isNo;
}

void MsgWin::SetDefaultSetting() {
  m_sOpenSE = "win_open";
  m_sCloseSE = "win_close";
}

namespace {

void Answer(const engine::Component& _button, MsgWinResultID _id) {
  MsgWin* win = _button.gameObject().GetComponentInParent<MsgWin>();
  if (!win) {
    engine::Log::Error("[MsgWin] the answer button '{}' is not inside a message window", _button.gameObject().PathName());
    return;
  }
  win->SetResultID(_id);
}

}  // namespace

void ButtonMsgWinOK::OnClick() { Answer(*this, MsgWinResultID::OK); }
void ButtonMsgWinYes::OnClick() { Answer(*this, MsgWinResultID::YES); }
void ButtonMsgWinNo::OnClick() { Answer(*this, MsgWinResultID::NO); }

engine::WaitUntil WaitMsgWinResult(engine::Weak<MsgWin> _win) {
  // The first test guards the two that follow, which need a living window; a window not yet opened
  // ends the wait immediately.
  return engine::WaitUntil([_win] { return !_win || !_win->IsResultNone() || !_win->IsOpen(); });
}

}  // namespace game
