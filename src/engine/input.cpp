#include "engine/input.h"

#include <algorithm>

namespace engine {

void Input::FingerDown(int _fingerId, Vec2 _position) { m_events.push_back({RawEvent::Kind::DOWN, _fingerId, _position}); }
void Input::FingerMove(int _fingerId, Vec2 _position) { m_events.push_back({RawEvent::Kind::MOVE, _fingerId, _position}); }
void Input::FingerUp(int _fingerId) { m_events.push_back({RawEvent::Kind::UP, _fingerId, {}}); }
void Input::CancelAll() {
  // What was still queued never reaches the game: a press not yet seen would otherwise stay
  // down for ever.
  m_events.clear();
  m_mouseRight = false;
  m_alt = false;
  m_pendingMotion = {};
  for (const Touch& t : m_touches) m_events.push_back({RawEvent::Kind::CANCEL, t.fingerId, {}});
}

const Touch* Input::FindFinger(int _fingerId) const noexcept {
  for (const Touch& t : m_touches) {
    if (t.fingerId == _fingerId) return &t;
  }
  return nullptr;
}

bool Input::IsFingerDown(int _fingerId) const noexcept {
  const Touch* t = FindFinger(_fingerId);
  return t && t->phase != TouchPhase::ENDED && t->phase != TouchPhase::CANCELED;
}

bool Input::WasKeyPressed(Key _key) const noexcept {
  for (const Key k : m_keys) {
    if (k == _key) return true;
  }
  return false;
}

void Input::BeginFrame() {
  m_mouseDelta = m_pendingMotion;
  m_pendingMotion = {};
  m_keys.swap(m_pendingKeys);
  m_pendingKeys.clear();
  m_wheel = m_pendingWheel;
  m_pendingWheel = 0;
  // Fingers that ended last frame are gone; the others are still unless an event moves them.
  std::erase_if(m_touches, [](const Touch& t) { return t.phase == TouchPhase::ENDED || t.phase == TouchPhase::CANCELED; });
  for (Touch& t : m_touches) {
    t.phase = TouchPhase::STATIONARY;
    t.deltaPosition = {};
  }
  std::vector<int> changed;  // fingers whose phase changed this frame
  while (!m_events.empty()) {
    const RawEvent e = m_events.front();
    auto it = std::find_if(m_touches.begin(), m_touches.end(), [&](const Touch& t) { return t.fingerId == e.fingerId; });
    const bool changedThisFrame = std::find(changed.begin(), changed.end(), e.fingerId) != changed.end();
    if (e.kind == RawEvent::Kind::DOWN) {
      if (it != m_touches.end()) {
        if (changedThisFrame) break;  // a new press of a finger that just went: next frame
        m_events.pop_front();
        continue;  // already down: a duplicate report
      }
      m_touches.push_back(Touch{.fingerId = e.fingerId, .position = e.position, .deltaPosition = {}, .phase = TouchPhase::BEGAN});
      changed.push_back(e.fingerId);
    } else if (e.kind == RawEvent::Kind::MOVE) {
      if (it != m_touches.end()) {
        it->deltaPosition.x += e.position.x - it->position.x;
        it->deltaPosition.y += e.position.y - it->position.y;
        it->position = e.position;
        if (it->phase == TouchPhase::STATIONARY) it->phase = TouchPhase::MOVED;
      }
    } else {
      if (it != m_touches.end()) {
        if (changedThisFrame && it->phase == TouchPhase::BEGAN) break;  // seen down first, up next frame
        it->phase = e.kind == RawEvent::Kind::UP ? TouchPhase::ENDED : TouchPhase::CANCELED;
        changed.push_back(e.fingerId);
      }
    }
    m_events.pop_front();
  }
}

}  // namespace engine
