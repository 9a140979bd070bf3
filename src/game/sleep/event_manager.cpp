/*
 * Creates scripted events from reserved ids and drives each one frame by frame until it sets its
 * state to END. The start and end events collect tweens and switch the sleep controls during
 * set-up, then start the tweens in their first update and watch them. Finished events are dropped
 * at the start of the following Update, so CheckExistEvent still reports an event in the frame in
 * which it ends.
 */
#include "game/sleep/event_manager.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/world.h"
#include "game/anima/base_anima.h"
#include "game/core/debug_utility.h"
#include "game/core/game_def.h"
#include "game/presentation/simple_anime.h"
#include "game/save/game_data_utility.h"
#include "game/scenes/game_utility.h"
#include "game/sleep/event_sleep_success.h"
#include "game/sleep/slider_time_limit.h"

namespace game {
namespace {

// Finds active objects only, which is why the code below reaches objects that may be hidden
// through an active parent.
engine::GameObject* FindActive(const char* _name) {
  engine::World* world = engine::World::Current();
  return world ? world->Find(_name) : nullptr;
}

// A child of an active object, inactive or not.
engine::GameObject* FindChildOf(const char* _parent, const char* _child) {
  engine::GameObject* parent = FindActive(_parent);
  return parent ? parent->FindChild(_child) : nullptr;
}

// Compares the numbers of the tutorial states, so it relies on later states having higher values.
bool IsNutsUnlocked() {
  return static_cast<uint32_t>(GameDataUtility::GetTutorialState()) >= static_cast<uint32_t>(TutorialState::NUTS_ENABLE_END);
}

}  // namespace

// ---- BaseEvent

void BaseEvent::Initialize() {
  // Clears the id and the state too, so it has to run before the id is assigned and before
  // OnSetupEvent.
  m_eventID = EventID::NONE;
  m_state = EventState::NONE;
  m_Enumerator = engine::Task{};
  m_isEnumeratorBegun = false;
  m_fEnumWaitDeltaTime = 0.0f;
}

void BaseEvent::SetCoroutine(engine::Task _sequence) {
  m_Enumerator = std::move(_sequence);
  m_isEnumeratorBegun = false;
}

void BaseEvent::OnUpdateCoroutine(float _deltaTime) {
  // Stored before the sequence is advanced, so that its steps read the time of this frame.
  m_fFrameDeltaTime = _deltaTime;
  if (!m_Enumerator.valid() || m_Enumerator.done()) return;
  if (m_fEnumWaitDeltaTime > 0.0f) {
    // A wait of 0.05 with frames of 0.02 leaves 0.03, then 0.01, then -0.01, so the sequence moves
    // on in the third frame. The overshoot is not carried into the next wait, which overwrites the
    // value.
    m_fEnumWaitDeltaTime -= _deltaTime;
    if (m_fEnumWaitDeltaTime > 0.0f) return;
  }
  // The sequence waits only for single frames (timed pauses go through the wait time above),
  // so each advance runs it to its next wait point.
  if (!m_isEnumeratorBegun) {
    // The first advance has to be Begin and the later ones Step; SetCoroutine clears the flag so
    // that a new sequence is begun again.
    m_isEnumeratorBegun = true;
    (void)m_Enumerator.Begin();
  } else {
    (void)m_Enumerator.Step(0.0f);
  }
}

SimpleAnime* BaseEvent::SearchSimpleAnime(const engine::GameObject* _obj, uint32_t _animeID) {
  if (!_obj) return nullptr;
  for (SimpleAnime* anime : _obj->GetComponents<SimpleAnime>()) {
    if (static_cast<uint32_t>(anime->GetAnimeID()) == _animeID) return anime;
  }
  return nullptr;
}

// ---- SimpleAnimeEvent

void SimpleAnimeEvent::CollectAnime(const AnimeEntry* _entries, size_t _count) {
  const bool isNutsUnlocked = IsNutsUnlocked();
  for (size_t i = 0; i < _count; ++i) {
    const AnimeEntry& entry = _entries[i];
    // Skipped rather than reported: a locked nut button must not keep the event from ending.
    if (entry.isNutsButton && !isNutsUnlocked) continue;
    engine::GameObject* obj = entry.child ? FindChildOf(entry.object, entry.child) : FindActive(entry.object);
    SimpleAnime* anime = SearchSimpleAnime(obj, entry.animeID);
    if (!anime) {
      engine::Log::Error("EventManager: no tween {} on \"{}\"/\"{}\"; the event cannot finish", entry.animeID, entry.object,
                         entry.child ? entry.child : "");
    }
    // A missing tween is stored as an empty reference on purpose. OnUpdate counts it as still
    // running, whereas leaving it out would let the event end without it.
    m_ltAnime.emplace_back(anime);
  }
}

void SimpleAnimeEvent::OnUpdate() {
  if (!IsStateDoing()) return;
  // The count is the number of updates so far, so zero marks the first one, where all tweens start
  // together.
  if (m_animationCount == 0) {
    for (auto& anime : m_ltAnime) {
      if (SimpleAnime* a = anime.Get()) a->Begin();
    }
  }
  ++m_animationCount;
  // A tween that went missing counts as running: the scene must keep what the event moves.
  const bool allEnded = std::all_of(m_ltAnime.begin(), m_ltAnime.end(), [](const engine::Weak<SimpleAnime>& _a) {
    const SimpleAnime* a = _a.Get();
    return a && a->IsEndAnime();
  });
  // With no tweens collected, the test is true at once and the event ends in its first update.
  if (allEnded) m_state = EventState::END;
}

void SimpleAnimeEvent::SetSleepControlsActive(bool _isActive) {
  engine::GameObject* canvas = FindActive("MainUICanvas");
  // The slider is looked up through its canvas because it is inactive during a sleep, and it has
  // to be found to be shown again.
  if (engine::GameObject* slider = canvas ? canvas->FindChild("SliderTimeLimit") : nullptr) slider->SetActive(_isActive);
  if (engine::GameObject* start = FindChildOf("TimerButton", "TimerStartButton")) start->SetActive(_isActive);
}

void SimpleAnimeEvent::ResetTimeSlider() {
  engine::GameObject* canvas = FindActive("MainUICanvas");
  engine::GameObject* obj = canvas ? canvas->FindChild("SliderTimeLimit") : nullptr;
  if (SliderTimeLimit* slider = obj ? obj->GetComponent<SliderTimeLimit>() : nullptr) slider->Reset();
}

void EventSleepStart::OnSetupEvent() {
  m_state = EventState::SETUP;
  if (BaseAnima* anima = GameUtility::SearchDisplayAnimaInfo()) anima->ChangeMotion(AnimaMotState::SLEEP);
  static constexpr AnimeEntry ENTRIES[] = {
      {"FotterUI", "SimpleAnime", 2, false}, {"HeaderUI", "SimpleAnime", 2, false},    {"ExpLvUI", "SimpleAnime", 2, false},
      {"TimerUI", "SimpleAnime", 0, false},  {"RootNutsButton", "AnimeNode", 2, true}, {"AdNutsButton", "AnimeNode", 2, true},
  };
  CollectAnime(ENTRIES, std::size(ENTRIES));
  SetSleepControlsActive(false);
  // The wake button is the sleep's own control; the end events hide it again.
  engine::GameObject* wakeRoot = FindChildOf("TimerButton", "SimpleAnimeWake");
  if (engine::GameObject* wake = wakeRoot ? wakeRoot->FindChild("TimerWakeButton") : nullptr) wake->SetActive(true);
  // Set last, after the tweens are collected: zero makes the next OnUpdate start them, and DOING
  // lets it run at all.
  m_animationCount = 0;
  m_state = EventState::DOING;
}

void EventSleepEnd::OnSetupEvent() {
  m_state = EventState::SETUP;
  // Done while the slider is still hidden, so that it is already reset when SetSleepControlsActive
  // shows it below.
  ResetTimeSlider();
  // The tween ids are the reverse of those in EventSleepStart: 2 there is 0 here, and TimerUI goes
  // from 0 to 2.
  static constexpr AnimeEntry BEFORE_WAKE[] = {
      {"FotterUI", "SimpleAnime", 0, false}, {"HeaderUI", "SimpleAnime", 0, false}, {"ExpLvUI", "SimpleAnime", 0, false}};
  CollectAnime(BEFORE_WAKE, std::size(BEFORE_WAKE));
  engine::GameObject* wakeRoot = FindChildOf("TimerButton", "SimpleAnimeWake");
  if (engine::GameObject* wake = wakeRoot ? wakeRoot->FindChild("TimerWakeButton") : nullptr) wake->SetActive(false);
  // Searched on the parent object, not on the button switched off just above. A missing parent
  // also gives null here and is reported in the same way.
  SimpleAnime* wakeAnime = SearchSimpleAnime(wakeRoot, 0);
  if (!wakeAnime) engine::Log::Error("EventManager: no tween 0 on \"TimerButton\"/\"SimpleAnimeWake\"; the event cannot finish");
  m_ltAnime.emplace_back(wakeAnime);
  static constexpr AnimeEntry AFTER_WAKE[] = {
      {"TimerUI", "SimpleAnime", 2, false}, {"RootNutsButton", "AnimeNode", 0, true}, {"AdNutsButton", "AnimeNode", 0, true}};
  CollectAnime(AFTER_WAKE, std::size(AFTER_WAKE));
  SetSleepControlsActive(true);
  m_animationCount = 0;
  m_state = EventState::DOING;
}

// Differs from EventSleepEnd in its list: it waits for neither the ExpLvUI tween nor the one on
// SimpleAnimeWake.
void EventSleepSuccessEnd::OnSetupEvent() {
  m_state = EventState::SETUP;
  ResetTimeSlider();
  static constexpr AnimeEntry ENTRIES[] = {
      {"FotterUI", "SimpleAnime", 0, false},    {"HeaderUI", "SimpleAnime", 0, false},  {"TimerUI", "SimpleAnime", 2, false},
      {"RootNutsButton", "AnimeNode", 0, true}, {"AdNutsButton", "AnimeNode", 0, true},
  };
  CollectAnime(ENTRIES, std::size(ENTRIES));
  SetSleepControlsActive(true);
  m_animationCount = 0;
  m_state = EventState::DOING;
}

// ---- EventManager

BaseEvent* EventManager::AddEvent(EventID _eventID) {
  std::unique_ptr<BaseEvent> event;
  switch (_eventID) {
    case EventID::START_SLEEP:
      event = std::make_unique<EventSleepStart>();
      break;
    case EventID::END_SLEEP:
      event = std::make_unique<EventSleepEnd>();
      break;
    case EventID::SUCCESS_SLEEP:
      event = std::make_unique<EventSleepSuccess>();
      break;
    case EventID::END_SUCCESS_SLEEP:
      event = std::make_unique<EventSleepSuccessEnd>();
      break;
    case EventID::NONE:
      break;
  }
  if (!event) {
    // An id outside the table is a mistake of the caller; nothing is created for it.
    engine::Log::Error("[EventManager] {} ({})", UNDEFINED_EVENT_MSG, static_cast<int32_t>(_eventID));
    return nullptr;
  }
  // The order matters: Initialize wipes id and state, and the set-up then moves the state on. The
  // event joins the list only when it is set up.
  event->Initialize();
  event->m_eventID = _eventID;
  event->OnSetupEvent();
  m_ltEvent.push_back(std::move(event));
  // The list keeps ownership; the pointer is good until Update drops the ended event.
  return m_ltEvent.back().get();
}

bool EventManager::CheckExistEvent(EventID _eventID) const noexcept {
  // Reserved ids count as existing, or a caller that reserves an event and checks at once would
  // take it for finished.
  if (std::find(m_ltReserveEvent.begin(), m_ltReserveEvent.end(), _eventID) != m_ltReserveEvent.end()) return true;
  return std::any_of(m_ltEvent.begin(), m_ltEvent.end(), [&](const auto& _e) { return _e->m_eventID == _eventID; });
}

void EventManager::Update(float _deltaTime) {
  std::erase_if(m_ltEvent, [](const auto& _e) { return _e->IsStateEnd(); });
  // An event's set-up may reserve another; those wait for the next frame.
  std::vector<EventID> reserved;
  // Swapping empties the member list first, so a reservation made during set-up does not change
  // the list being walked.
  reserved.swap(m_ltReserveEvent);
  for (const EventID id : reserved) {
    if (id != EventID::NONE) AddEvent(id);
  }
  // Goes by index because an update may add an event and make the list reallocate. The reference
  // stays valid, since the list holds pointers, and an event added here is updated in the same
  // pass.
  for (size_t i = 0; i < m_ltEvent.size(); ++i) {
    BaseEvent& event = *m_ltEvent[i];
    event.OnUpdateCoroutine(_deltaTime);
    event.OnUpdate();
  }
}

}  // namespace game
