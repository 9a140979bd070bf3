// Touches: fingers as the game reads them, one state per frame. The mouse is the first finger.
// The platform (or an automation script) reports raw finger events; each frame begins by
// turning them into phases. A finger that goes down and up before a frame runs is seen down
// in one frame and up in the next, so no press is lost.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "engine/transform.h"

namespace engine {

enum class TouchPhase { BEGAN, MOVED, STATIONARY, ENDED, CANCELED };

struct Touch {
  int fingerId = 0;
  Vec2 position{};
  Vec2 deltaPosition{};
  TouchPhase phase = TouchPhase::BEGAN;
};

class Input {
 public:
  // Raw events, in logical screen pixels.
  void FingerDown(int _fingerId, Vec2 _position);
  void FingerMove(int _fingerId, Vec2 _position);
  void FingerUp(int _fingerId);
  // Cancels every finger (focus lost, app paused).
  void CancelAll();

  // Turns the events since the last frame into this frame's touches.
  void BeginFrame();

  [[nodiscard]] int touchCount() const noexcept { return static_cast<int>(m_touches.size()); }
  [[nodiscard]] const Touch& GetTouch(int _index) const { return m_touches.at(static_cast<size_t>(_index)); }
  [[nodiscard]] const std::vector<Touch>& touches() const noexcept { return m_touches; }
  [[nodiscard]] const Touch* FindFinger(int _fingerId) const noexcept;
  [[nodiscard]] bool IsFingerDown(int _fingerId) const noexcept;

 private:
  struct RawEvent {
    enum class Kind { DOWN, MOVE, UP, CANCEL } kind;
    int fingerId;
    Vec2 position;
  };
  std::deque<RawEvent> m_events;
  std::vector<Touch> m_touches;
};

}  // namespace engine
