#include "game/save/user_anima_record_data.h"

#include <limits>

#include "game/foundation/debug_utility.h"

namespace game {

bool UserAnimaRecordData::Initialize() {
  if (!InitializeFile()) (void)Save();
  return true;
}

void UserAnimaRecordData::ResetData() { DataList.clear(); }

bool UserAnimaRecordData::Build() {
  const bool ok = BuildJson([this](const nlohmann::json& _json, std::string& _error) {
    const nlohmann::json* list = ReadList(_json, _error);
    if (!list) return false;
    std::vector<UserAnimaRecordDataInfo> read;
    for (size_t i = 0; i < list->size(); ++i) {
      UserAnimaRecordDataInfo info;
      const nlohmann::json& e = (*list)[i];
      if (!e.is_object() || !ReadMember(e, "animaID", info.animaID, _error) || !ReadMember(e, "getCount", info.getCount, _error)) {
        _error = "entry " + std::to_string(i) + " of \"list\": " + (_error.empty() ? "not an object" : _error);
        return false;
      }
      read.push_back(info);
    }
    DataList.insert(DataList.end(), read.begin(), read.end());
    return true;
  });
  if (ok) DebugUtility::Print("[UserAnimaRecordData] Build Done");
  return ok;
}

bool UserAnimaRecordData::Save() {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& info : DataList) list.push_back(ToJson(info));
  nlohmann::ordered_json doc;
  doc["list"] = std::move(list);
  if (!SaveJson(doc)) return false;
  DebugUtility::Print("[UserAnimaRecordData] Save Done");
  return true;
}

const UserAnimaRecordDataInfo* UserAnimaRecordData::SearchData(uint32_t _animaID) const {
  for (const auto& info : DataList) {
    if (info.animaID == _animaID) return &info;
  }
  return nullptr;
}

void UserAnimaRecordData::AddUserAnimaRecordData(uint32_t _animaID) {
  for (auto& info : DataList) {
    if (info.animaID == _animaID) {
      // A count at its largest stays there rather than wrapping to 0.
      if (info.getCount < std::numeric_limits<uint32_t>::max()) ++info.getCount;
      return;
    }
  }
  DataList.push_back({_animaID, 1});
}

nlohmann::ordered_json ToJson(const UserAnimaRecordDataInfo& _info) {
  nlohmann::ordered_json j;
  j["animaID"] = _info.animaID;
  j["getCount"] = _info.getCount;
  return j;
}

}  // namespace game
