#include "game/save/event_flag.h"

namespace game {

const char* EventFlagName(EventFlags _flag) noexcept {
  switch (_flag) {
    case EventFlags::FirstTutorial_Box: return "FirstTutorial_Box";
    case EventFlags::FirstTutorial_Shop: return "FirstTutorial_Shop";
  }
  return "";
}

EventFlag::EventFlag() {
  globalBitFlags.Initialize(TABLE_SIZE, false);
  tempBitFlags.Initialize(TABLE_SIZE, false);
  globalByteFlags.Initialize(TABLE_SIZE, 0);
  tempByteFlags.Initialize(TABLE_SIZE, 0);
}

EventFlag& EventFlag::Instance() {
  static EventFlag s_instance;
  return s_instance;
}

void EventFlag::ResetForNewWorld() { Instance() = EventFlag(); }

}  // namespace game
