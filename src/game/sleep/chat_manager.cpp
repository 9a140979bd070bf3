/*
 * Keeps a list of messages and swaps the shown one on a timer. Update fills the list first and
 * runs the timer only between BeginChat and EndChat. Both of these, like the timer, go through
 * ChangeChat, which restarts the time.
 */
#include "game/sleep/chat_manager.h"

#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/core/debug_utility.h"
#include "game/data/crc32.h"
#include "game/data/gds_text_data.h"
#include "game/save/game_data_utility.h"

namespace game {

void ChatManager::LoadChat() {
  const GDSTextData* table = GameDataUtility::GetTextData();
  if (!table || !table->IsBuild() || !table->HasData()) return;
  // Ids count up from 1 and must have no gap: with 1, 2 and 4 in the table, only 1 and 2 load.
  for (uint32_t n = 1;; ++n) {
    const std::string id = CHAT_ID_PREFIX + std::to_string(n);
    const GDSTextDataInfo* row = table->SearchDataByStrIdCrc(Crc32::Calc(id, kStringEncode::UTF8));
    if (!row) break;
    m_ltChat.push_back(ChatInfo{.sChatText = row->text});
  }
}

void ChatManager::ChangeChat() {
  m_fShowTime = 0.0f;
  if (m_ltChat.empty()) return;
  // The upper bound must be exclusive: 5 messages have the indexes 0 to 4.
  const int pick = world().engine().random().Range(0, static_cast<int>(m_ltChat.size()));
  engine::GameObject* obj = RefChatObj.Get();
  engine::Text* text = obj ? obj->GetComponentInChildren<engine::Text>(true) : nullptr;
  if (text) text->SetText(m_ltChat[static_cast<size_t>(pick)].sChatText);
}

void ChatManager::BeginChat() {
  m_isBegin = true;
  m_fShowTime = 0.0f;
  engine::GameObject* obj = RefChatObj.Get();
  DebugUtility::Assert(obj && obj->GetComponentInChildren<engine::Text>(true),
                       "[ChatManager] RefChatObj of \"{}\" must be an object with a Text; set it in the scene",
                       gameObject().name());
  if (obj) obj->SetActive(true);
  ChangeChat();
}

void ChatManager::EndChat() {
  m_isBegin = false;
  m_fShowTime = 0.0f;
  if (engine::GameObject* obj = RefChatObj.Get()) obj->SetActive(false);
  ChangeChat();
}

void ChatManager::Update(float _deltaTime) {
  // LoadChat appends, so it is called only while the list is empty; otherwise messages would
  // double.
  if (m_ltChat.empty()) {
    LoadChat();
    return;
  }
  if (!m_isBegin) return;
  m_fShowTime += _deltaTime;
  if (m_fShowTime > SHOW_TIME) ChangeChat();
}

}  // namespace game
