/*
 * Keeps a list of species ids with a count for each, in memory and as a JSON "list". Initialize
 * loads the file or, failing that, writes the present values; Build parses entries into DataList
 * and FileJson turns them back into JSON. Lookups and additions scan DataList from the front.
 * Additions change memory only, so a caller must call Save to keep them.
 */
#include "game/save/user_anima_record_data.h"

#include <limits>

#include "game/core/debug_utility.h"

namespace game {

bool UserAnimaRecordData::Initialize() {
  // The result of Save is dropped: a failed first write still leaves a usable record in memory,
  // and Initialize returns true either way.
  if (!InitializeFile()) (void)Save();
  return true;
}

void UserAnimaRecordData::ResetData() { DataList.clear(); }

bool UserAnimaRecordData::Build() {
  const bool ok = BuildJson([this](const nlohmann::json& _json, std::string& _error) {
    auto read =
        ReadListEntries<UserAnimaRecordDataInfo>(_json, _error, [](const nlohmann::json& _e, auto& _info, std::string& _why) {
          return ReadMember(_e, "animaID", _info.animaID, _why) && ReadMember(_e, "getCount", _info.getCount, _why);
        });
    if (!read) return false;
    // Reached only after a successful read, so a failed one leaves DataList unchanged.
    DataList.insert(DataList.end(), read->begin(), read->end());
    return true;
  });
  if (ok) DebugUtility::Print("[UserAnimaRecordData] Build Done");
  return ok;
}

nlohmann::ordered_json UserAnimaRecordData::FileJson() const {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& info : DataList) list.push_back(ToJson(info));
  nlohmann::ordered_json doc;
  doc["list"] = std::move(list);
  return doc;
}

bool UserAnimaRecordData::Save() { return SaveFile(); }

void UserAnimaRecordData::OnSaved() { DebugUtility::Print("[UserAnimaRecordData] Save Done"); }

bool UserAnimaRecordData::HoldsOwnValues(const nlohmann::json& _doc) const { return HoldsListOf(_doc, "animaID"); }

// The pointer refers into DataList: adding a new species may reallocate the vector and leave it
// dangling. An unknown id gives null.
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
  // A first acquisition starts at 1, so adding species 7 twice gives one entry with count 2.
  DataList.push_back({_animaID, 1});
}

nlohmann::ordered_json ToJson(const UserAnimaRecordDataInfo& _info) {
  nlohmann::ordered_json j;
  j["animaID"] = _info.animaID;
  j["getCount"] = _info.getCount;
  return j;
}

}  // namespace game
