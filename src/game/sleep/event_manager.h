// Scripted events of the home scene: short shows that switch the screen between the free layout
// and the sleep layout, and the reward show after a success.
//
// `EventManager`, on the scene's root "MainGame", keeps a queue of reserved event ids and a list
// of running events. Each frame it drops the ended events, creates the reserved ones (set up and
// updated in that same frame) and updates the running ones in order. The sleep state machine
// reserves an event and waits, a frame at a time, until `CheckExistEvent` says it is gone.
//
// An event may carry a step sequence. It is advanced once a frame; a sequence that wants a timed
// pause sets the wait time (`WaitCoroutine`) before its wait point, otherwise it is advanced
// again in the next frame. An event ends only by setting its own state to `END`.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/object.h"
#include "engine/task.h"

namespace game {

class SimpleAnime;

enum class EventID : int32_t { NONE = 0, START_SLEEP = 1, END_SLEEP = 2, SUCCESS_SLEEP = 3, END_SUCCESS_SLEEP = 4 };
enum class EventState : int32_t { NONE = 0, SETUP = 1, READY = 2, DOING = 3, PAUSE = 4, END = 5 };

class BaseEvent {
 public:
  virtual ~BaseEvent() = default;

  EventID m_eventID = EventID::NONE;
  EventState m_state = EventState::NONE;
  engine::Task m_Enumerator;
  bool m_isEnumeratorBegun = false;
  float m_fEnumWaitDeltaTime = 0.0f;

  virtual void OnUpdate() {}
  // Advances the sequence by one step, after its wait time has run out.
  virtual void OnUpdateCoroutine(float _deltaTime);
  virtual void OnSetupEvent() { m_state = EventState::SETUP; }

  void Initialize();
  [[nodiscard]] bool IsStateSetup() const noexcept { return m_state == EventState::SETUP; }
  [[nodiscard]] bool IsStateReady() const noexcept { return m_state == EventState::READY; }
  [[nodiscard]] bool IsStateDoing() const noexcept { return m_state == EventState::DOING; }
  [[nodiscard]] bool IsStateEnd() const noexcept { return m_state == EventState::END; }
  void SetCoroutine(engine::Task _sequence);
  // The sequence's timed pause: it is advanced again once this much time has passed.
  int WaitCoroutine(float _fDeltaTime) noexcept {
    m_fEnumWaitDeltaTime = _fDeltaTime;
    return 0;
  }
  // The first tween on the object with this id, or null.
  [[nodiscard]] static SimpleAnime* SearchSimpleAnime(const engine::GameObject* _obj, uint32_t _animeID);

  // The frame time of the update in progress, for sequences that measure time.
  float m_fFrameDeltaTime = 0.0f;
};

// The shared shape of the start and end events: tweens collected at set-up, all started in the
// first update, the event ending once every one of them has.
class SimpleAnimeEvent : public BaseEvent {
 public:
  std::vector<engine::Weak<SimpleAnime>> m_ltAnime;
  uint32_t m_animationCount = 0;

  void OnUpdate() override;

 protected:
  struct AnimeEntry {
    const char* object;
    const char* child;  // null: the object itself
    uint32_t animeID;
    bool isNutsButton;  // collected only once the nuts are unlocked
  };
  // Finds each entry's tween and keeps it; a missing one is reported (the event then never ends).
  void CollectAnime(const AnimeEntry* _entries, size_t _count);
  // Shows or hides "SliderTimeLimit" under "MainUICanvas" and "TimerStartButton" under "TimerButton".
  static void SetSleepControlsActive(bool _isActive);
  static void ResetTimeSlider();
};

class EventSleepStart : public SimpleAnimeEvent {
 public:
  void OnSetupEvent() override;
};

class EventSleepEnd : public SimpleAnimeEvent {
 public:
  void OnSetupEvent() override;
};

class EventSleepSuccessEnd : public SimpleAnimeEvent {
 public:
  void OnSetupEvent() override;
};

class EventManager : public engine::Component {
 public:
  static constexpr const char* UNDEFINED_EVENT_MSG = "未定義のeventIDがAddされました";

  std::vector<std::unique_ptr<BaseEvent>> m_ltEvent;
  std::vector<EventID> m_ltReserveEvent;

  void Update(float _deltaTime) override;

  void ReserveEvent(EventID _eventID) { m_ltReserveEvent.push_back(_eventID); }
  // Creates, sets up and appends the event; null (with the error line) for an id outside the table.
  BaseEvent* AddEvent(EventID _eventID);
  [[nodiscard]] bool CheckExistEvent(EventID _eventID) const noexcept;
};

}  // namespace game
