// A queue of chat lines that scroll upward one after the other: the first line stays still for
// SHOW_TIME, then moves up by MOVE_LENGTH over MOVE_TIME and goes, and the next one shows. A new
// line while one is on show sends that one away at once. Lines are copies of a template made
// under this component's object; nothing in the game feeds it yet, it stands ready in the scene.
#pragma once

#include <string>
#include <vector>

#include "engine/object.h"

namespace game {

class LineChatManager : public engine::Component {
 public:
  // Set in the scene.
  std::string m_ChatObjTemplate;  // layout path of one line: an object with a Text at or below it
  float SHOW_TIME = 10.0f;        // seconds a line stays still
  float MOVE_LENGTH = 80.0f;      // logical pixels a line rises before it goes
  float MOVE_TIME = 2.0f;         // seconds the rise takes

  // In order of arrival; the first is on show, the others wait hidden.
  std::vector<engine::Weak<engine::GameObject>> m_ltChatObj;
  bool m_isNextChat = false;  // the line on show is moving away
  float m_fShowTime = 0.0f;
  float m_fMoveDeltaTime = 0.0f;

  void Update(float _deltaTime) override;

  // Makes a line of the text at the end of the queue; nothing when the template cannot be made
  // (the reason is logged).
  void AddChat(const std::string& _sText);
  void ClearAll();

 private:
  void ResetTimes() noexcept;
};

}  // namespace game
