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

// The keys the game answers to on a desktop keyboard.
enum class Key { ESCAPE, ENTER, SPACE, LEFT, RIGHT, UP, DOWN };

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

  // The desktop mouse beside the fingers (its left button is finger 0): the right button, the
  // Alt keys, and how far it moved, in window pixels (right and down positive). Movement adds
  // up between frames and shows in the next frame's `mouseDelta`.
  void SetMouseRightButton(bool _held) noexcept { m_mouseRight = _held; }
  void SetAltHeld(bool _held) noexcept { m_alt = _held; }
  void AddMouseMotion(Vec2 _delta) noexcept {
    m_pendingMotion.x += _delta.x;
    m_pendingMotion.y += _delta.y;
  }
  [[nodiscard]] bool isMouseRightHeld() const noexcept { return m_mouseRight; }
  [[nodiscard]] bool isAltHeld() const noexcept { return m_alt; }
  [[nodiscard]] Vec2 mouseDelta() const noexcept { return m_mouseDelta; }

  // Key presses (auto-repeat included) and mouse wheel steps (up positive), each seen in the
  // next frame only.
  void PressKey(Key _key) { m_pendingKeys.push_back(_key); }
  void AddWheelSteps(int _steps) noexcept { m_pendingWheel += _steps; }
  [[nodiscard]] bool WasKeyPressed(Key _key) const noexcept;
  [[nodiscard]] const std::vector<Key>& keysPressed() const noexcept { return m_keys; }
  [[nodiscard]] int wheelSteps() const noexcept { return m_wheel; }

 private:
  struct RawEvent {
    enum class Kind { DOWN, MOVE, UP, CANCEL } kind;
    int fingerId;
    Vec2 position;
  };
  std::deque<RawEvent> m_events;
  std::vector<Touch> m_touches;
  bool m_mouseRight = false;
  bool m_alt = false;
  Vec2 m_pendingMotion{};
  Vec2 m_mouseDelta{};
  std::vector<Key> m_pendingKeys;
  std::vector<Key> m_keys;
  int m_pendingWheel = 0;
  int m_wheel = 0;
};

}  // namespace engine
