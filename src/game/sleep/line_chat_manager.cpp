/*
 * Runs the queue in two phases, told apart by m_isNextChat: the line on show rests, then rises, is
 * destroyed and makes room for the next hidden one. Update first drops references to dead lines,
 * so the code after that uses the remaining ones unchecked.
 */
#include "game/sleep/line_chat_manager.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace game {

void LineChatManager::ResetTimes() noexcept {
  m_fShowTime = 0.0f;
  m_fMoveDeltaTime = 0.0f;
}

void LineChatManager::AddChat(const std::string& _sText) {
  engine::GameObject* line = world().Instantiate(m_ChatObjTemplate, &gameObject());
  if (!line) return;
  line->SetActive(false);
  if (engine::Text* text = line->GetComponentInChildren<engine::Text>(true)) {
    text->SetText(_sText);
  } else {
    engine::Log::Error("[LineChatManager] the line template '{}' has no Text to show \"{}\"", m_ChatObjTemplate, _sText);
  }
  m_ltChatObj.emplace_back(line);
  // A line that is alone shows at once. A later one cuts the current rest short but leaves a rise
  // in progress alone. The flag is cleared after the rise, so a third line still waits until the
  // second has had its full SHOW_TIME.
  if (m_ltChatObj.size() == 1) {
    line->SetActive(true);
    ResetTimes();
  } else {
    m_isNextChat = true;
  }
}

void LineChatManager::ClearAll() {
  for (const auto& ref : m_ltChatObj) {
    if (engine::GameObject* line = ref.Get()) world().Destroy(line);
  }
  m_ltChatObj.clear();
  m_isNextChat = false;
  ResetTimes();
}

void LineChatManager::Update(float _deltaTime) {
  // A line destroyed by other code leaves the queue.
  std::erase_if(m_ltChatObj, [](const engine::Weak<engine::GameObject>& _ref) { return !_ref; });
  if (m_ltChatObj.empty()) return;

  if (!m_isNextChat) {
    m_fShowTime += _deltaTime;
    if (m_fShowTime > SHOW_TIME) {
      ResetTimes();
      m_isNextChat = true;
    }
    return;
  }

  m_fMoveDeltaTime += _deltaTime;
  if (m_fMoveDeltaTime < MOVE_TIME) {
    // y points down on the screen: rising is a smaller y.
    const float rise = m_fMoveDeltaTime / MOVE_TIME * MOVE_LENGTH;
    float k = 0.0f;
    for (const auto& ref : m_ltChatObj) {
      engine::GameObject* line = ref.Get();
      if (!line->activeSelf()) continue;
      k += 1.0f;
      // Computed from the elapsed time, not added up per frame. With the default values a line
      // stands at -40 after one second; a second active line would stand twice as high.
      line->transform().position.y = -rise * k;
    }
    return;
  }

  std::erase_if(m_ltChatObj, [this](const engine::Weak<engine::GameObject>& _ref) {
    engine::GameObject* line = _ref.Get();
    // Being active marks a line that has just risen; the hidden ones are still waiting and stay in
    // the queue.
    if (!line->activeSelf()) return false;
    world().Destroy(line);
    return true;
  });
  if (!m_ltChatObj.empty()) m_ltChatObj.front()->SetActive(true);
  ResetTimes();
  m_isNextChat = false;
}

}  // namespace game
