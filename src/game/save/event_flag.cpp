/*
 * Builds the four flag tables with the same fixed capacity inside the current game context, and
 * gives each flag the name it is stored under.
 */
#include "game/save/event_flag.h"

#include "game/core/game_context.h"

namespace game {

const char* EventFlagName(EventFlags _flag) noexcept {
  switch (_flag) {
    case EventFlags::FirstTutorial_Box:
      return "FirstTutorial_Box";
    case EventFlags::FirstTutorial_Shop:
      return "FirstTutorial_Shop";
  }
  // A value outside the enumerators gets an empty name, not null, so callers can still compare it.
  return "";
}

EventFlag::EventFlag() {
  globalBitFlags.Initialize(TABLE_SIZE, false);
  tempBitFlags.Initialize(TABLE_SIZE, false);
  globalByteFlags.Initialize(TABLE_SIZE, 0);
  tempByteFlags.Initialize(TABLE_SIZE, 0);
}

struct EventFlagState final : GameContext::Part {
  EventFlag flags;
};

EventFlag& EventFlag::Instance() { return GameContext::Current().Get<EventFlagState>(GameContext::Slot::EVENT_FLAGS).flags; }

void EventFlag::Clear() { Instance() = EventFlag(); }

}  // namespace game
