// Modal message windows: a caller puts a text in, opens the window, polls the answer once a
// frame, closes the window and acts. The window's buttons only record the answer; one window
// object serves every caller, one at a time.
#pragma once

#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/task.h"
#include "engine/ui.h"

namespace game {

enum class MsgWinResultID : uint32_t { NONE = 0, OK = 1, YES = 2, NO = 3 };

// On each window object. Closed windows are inactive objects.
class MsgWin : public engine::Component {
 public:
  // Set in the scene.
  engine::Weak<engine::GameObject> m_RefBlackBoardObj;  // the dimming board behind; may be absent
  engine::Weak<engine::Text> m_RefWinTextComp;          // shows the message
  std::string m_sOpenSE = "win_open";                   // "" plays nothing
  std::string m_sCloseSE = "win_close";

  // The answer back to NONE, the board and the window shown, the open sound.
  virtual void Open();
  // Nothing when closed; else the board and the window hidden and the close sound. The answer
  // is kept until the next Open.
  virtual void Close();
  void SetMsgText(const std::string& _sText);
  void SetDefaultSetting();
  // Shows No as the primary answer and Yes as the secondary one, for a question whose safe
  // answer is No (the answers stay where they are and mean what they did). Closing the window
  // gives Yes its primary look back.
  void SetPrimaryAnswerNo(bool _isNo);
  [[nodiscard]] bool IsPrimaryAnswerNo() const noexcept { return m_isPrimaryAnswerNo; }

  void Clear() noexcept { m_resultID = MsgWinResultID::NONE; }
  void SetResultID(MsgWinResultID _id) noexcept { m_resultID = _id; }
  [[nodiscard]] MsgWinResultID GetResultID() const noexcept { return m_resultID; }
  [[nodiscard]] bool IsResultNone() const noexcept { return m_resultID == MsgWinResultID::NONE; }
  [[nodiscard]] bool IsResultOK() const noexcept { return m_resultID == MsgWinResultID::OK; }
  [[nodiscard]] bool IsResultYes() const noexcept { return m_resultID == MsgWinResultID::YES; }
  [[nodiscard]] bool IsResultNo() const noexcept { return m_resultID == MsgWinResultID::NO; }
  [[nodiscard]] bool IsOpen() const noexcept { return m_isOpen; }

 private:
  MsgWinResultID m_resultID = MsgWinResultID::NONE;
  bool m_isOpen = false;
  bool m_isPrimaryAnswerNo = false;
};

// Awaited in a sequence: waits, a frame at a time, until the window has an answer. A window that
// is destroyed, or closed by someone else before it was answered, ends the wait without one;
// read the answer from the window afterwards (NONE then).
[[nodiscard]] engine::WaitUntil WaitMsgWinResult(engine::Weak<MsgWin> _win);

// The answer buttons, each bound to its button's click: they set the answer of the nearest
// window at or above them and never close it.
class ButtonMsgWinOK : public engine::Component {
 public:
  void OnClick();
};

class ButtonMsgWinYes : public engine::Component {
 public:
  void OnClick();
};

class ButtonMsgWinNo : public engine::Component {
 public:
  void OnClick();
};

}  // namespace game
