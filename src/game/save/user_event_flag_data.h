// The event-flag record: the global bit flags of `EventFlag`, stored encrypted in
// "Save/cpt_j_user_event_flag_data.bin" as a list of {"key": name, "value": bool}.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "game/save/event_flag.h"
#include "game/save/save_store.h"

namespace game {

template <typename Key, typename Value>
struct SaveFlags {
  Key key{};
  Value value{};
};
using SaveBitFlags = SaveFlags<std::string, bool>;

class UserEventFlagData : public RecordFile {
 public:
  UserEventFlagData() : RecordFile(/*_encrypted=*/true) {}

  bool Initialize();
  // Writes every global bit flag, in the order the flags were added.
  bool Save();
  // Adds the file's flags to the global bit table; a name given twice keeps its first value.
  bool Build();
  [[nodiscard]] const char* GetLocalPath() const noexcept override { return "Save/cpt_j_user_event_flag_data.bin"; }

  // False, with the error line, for a flag that was never set.
  [[nodiscard]] bool IsFlagEnable(EventFlags _flag) const;
  void SetFlagEnable(EventFlags _flag, bool _isEnable);

  [[nodiscard]] nlohmann::ordered_json FileJson() const override;

 private:
  // The record keeps no values of its own; the flag store does.
  void ResetValues() override {}
  bool SaveValues() override { return Save(); }
  void OnSaved() override;
  [[nodiscard]] bool HoldsOwnValues(const nlohmann::json& _doc) const override;
};

}  // namespace game
