// The sleep chat, on the home scene's "MsgTextUI": while the anima sleeps, a line above it shows
// short messages picked at random from the text table, a new one every SHOW_TIME seconds.
//
// The messages are the texts of "sleep_msg_1", "sleep_msg_2", ... up to the first id the table
// lacks. They load on the first frame the text table is ready; until then every frame tries.
#pragma once

#include <string>
#include <vector>

#include "engine/object.h"

namespace game {

class ChatManager : public engine::Component {
 public:
  struct ChatInfo {
    std::string sChatText;
  };

  static constexpr const char* CHAT_ID_PREFIX = "sleep_msg_";

  // Set in the scene.
  float SHOW_TIME = 10.0f;                      // seconds one message stays
  engine::Weak<engine::GameObject> RefChatObj;  // its text element shows the message

  std::vector<ChatInfo> m_ltChat;
  bool m_isBegin = false;
  float m_fShowTime = 0.0f;  // seconds the current message has been shown

  void Update(float _deltaTime) override;

  // Appends every message of the text table, in id order; nothing while the table is not built.
  void LoadChat();
  // Puts a message picked at random (repeats allowed) on the text element. With nothing loaded
  // there is nothing to pick, and the text stays as it is.
  void ChangeChat();
  // The sleep began: show the line with a fresh message.
  void BeginChat();
  // The sleep ended: hide the line; its next message is chosen already, so the next sleep opens
  // without a flash of the old one.
  void EndChat();
};

}  // namespace game
