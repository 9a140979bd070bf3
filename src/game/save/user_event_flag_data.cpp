/*
 * Saves and restores the global bit flags held by the EventFlag singleton, keeping no copy of its
 * own. Flags are stored by name and looked up by the CRC32 of that name, so Build hashes each
 * stored name again to reach the same key as FlagKey. SetFlagEnable changes the shared table at
 * once, but the file changes only with Save.
 */
#include "game/save/user_event_flag_data.h"

#include "game/core/debug_utility.h"

namespace game {
namespace {

// Must use the same hash and encoding as Build, or flags loaded from the file would not be found.
Hash32 FlagKey(EventFlags _flag) { return Hash32::ComputeCrc32(EventFlagName(_flag), kStringEncode::UTF8); }

}  // namespace

bool UserEventFlagData::Initialize() {
  if (!InitializeFile()) (void)Save();
  return true;
}

nlohmann::ordered_json UserEventFlagData::FileJson() const {
  const auto& table = EventFlag::Instance().globalBitFlags;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Hash32& key : table.GetKeysInOrder()) {
    nlohmann::ordered_json e;
    // The text behind the hash is written, not its number; a key without text is written with an
    // empty name.
    e["key"] = key.HashBaseStr().value_or("");
    e["value"] = table.Get(key);
    list.push_back(std::move(e));
  }
  nlohmann::ordered_json doc;
  doc["list"] = std::move(list);
  return doc;
}

bool UserEventFlagData::Save() { return SaveFile(); }

void UserEventFlagData::OnSaved() { DebugUtility::Print("[UserEventFlagData] Save Done"); }

bool UserEventFlagData::HoldsOwnValues(const nlohmann::json& _doc) const { return HoldsListOf(_doc, "key"); }

bool UserEventFlagData::Build() {
  const bool ok = BuildJson([](const nlohmann::json& _json, std::string& _error) {
    auto read =
        ReadListEntries<SaveBitFlags>(_json, _error, [](const nlohmann::json& _e, SaveBitFlags& _flag, std::string& _why) {
          return ReadMember(_e, "key", _flag.key, _why) && ReadMember(_e, "value", _flag.value, _why);
        });
    if (!read) return false;
    auto& table = EventFlag::Instance().globalBitFlags;
    // Runs after the whole list was read, so a failed read adds no flags.
    for (const SaveBitFlags& flag : *read) table.Add(Hash32::ComputeCrc32(flag.key, kStringEncode::UTF8), flag.value);
    return true;
  });
  if (ok) DebugUtility::Print("[UserEventFlagData] Build Done");
  return ok;
}

bool UserEventFlagData::IsFlagEnable(EventFlags _flag) const { return EventFlag::Instance().globalBitFlags.Get(FlagKey(_flag)); }

void UserEventFlagData::SetFlagEnable(EventFlags _flag, bool _isEnable) {
  auto& table = EventFlag::Instance().globalBitFlags;
  const Hash32 key = FlagKey(_flag);
  // Add keeps the first value of a name, so a flag already in the table needs Set to change.
  if (table.IsExist(key))
    table.Set(key, _isEnable);
  else
    table.Add(key, _isEnable);
}

}  // namespace game
