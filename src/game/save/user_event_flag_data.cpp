#include "game/save/user_event_flag_data.h"

#include "game/foundation/debug_utility.h"

namespace game {
namespace {

Hash32 FlagKey(EventFlags _flag) { return Hash32::ComputeCrc32(EventFlagName(_flag), kStringEncode::UTF8); }

}  // namespace

bool UserEventFlagData::Initialize() {
  if (!InitializeFile()) (void)Save();
  return true;
}

bool UserEventFlagData::Save() {
  const auto& table = EventFlag::Instance().globalBitFlags;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Hash32& key : table.GetKeysInOrder()) {
    nlohmann::ordered_json e;
    e["key"] = key.HashBaseStr().value_or("");
    e["value"] = table.Get(key);
    list.push_back(std::move(e));
  }
  nlohmann::ordered_json doc;
  doc["list"] = std::move(list);
  if (!SaveJson(doc)) return false;
  DebugUtility::Print("[UserEventFlagData] Save Done");
  return true;
}

bool UserEventFlagData::Build() {
  const bool ok = BuildJson([](const nlohmann::json& _json, std::string& _error) {
    const nlohmann::json* list = ReadList(_json, _error);
    if (!list) return false;
    std::vector<SaveBitFlags> read;
    for (size_t i = 0; i < list->size(); ++i) {
      SaveBitFlags flag;
      const nlohmann::json& e = (*list)[i];
      if (!e.is_object() || !ReadMember(e, "key", flag.key, _error) || !ReadMember(e, "value", flag.value, _error)) {
        _error = "entry " + std::to_string(i) + " of \"list\": " + (_error.empty() ? "not an object" : _error);
        return false;
      }
      read.push_back(std::move(flag));
    }
    auto& table = EventFlag::Instance().globalBitFlags;
    for (const SaveBitFlags& flag : read) table.Add(Hash32::ComputeCrc32(flag.key, kStringEncode::UTF8), flag.value);
    return true;
  });
  if (ok) DebugUtility::Print("[UserEventFlagData] Build Done");
  return ok;
}

bool UserEventFlagData::IsFlagEnable(EventFlags _flag) const { return EventFlag::Instance().globalBitFlags.Get(FlagKey(_flag)); }

void UserEventFlagData::SetFlagEnable(EventFlags _flag, bool _isEnable) {
  auto& table = EventFlag::Instance().globalBitFlags;
  const Hash32 key = FlagKey(_flag);
  if (table.IsExist(key)) table.Set(key, _isEnable);
  else table.Add(key, _isEnable);
}

}  // namespace game
