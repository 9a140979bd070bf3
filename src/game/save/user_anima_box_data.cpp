/*
 * Holds the player's box of animas as a list and ties it to its record file: the base class
 * handles the file, while the functions here turn the list into JSON and back and hand out the
 * ids. Build adds to what is in the list, so ResetData has to come first when the content is to be
 * replaced.
 */
#include "game/save/user_anima_box_data.h"

#include <algorithm>

#include "engine/log.h"

namespace game {

bool UserAnimaBoxData::Initialize() {
  // When InitializeFile reports false, the present values are written out. The result of that save
  // is dropped, and the caller gets true either way.
  if (!InitializeFile()) (void)Save();
  return true;
}

void UserAnimaBoxData::ResetData() { DataList.clear(); }

bool UserAnimaBoxData::Build() {
  const bool ok = BuildJson([this](const nlohmann::json& _json, std::string& _error) {
    auto read = ReadListEntries<UserAnimaBoxDataInfo>(
        _json, _error, [](const nlohmann::json& _e, auto& _info, std::string& _why) { return FromJson(_e, _info, _why); });
    if (!read) return false;
    // The entries are read into a list of their own first, so a file with a bad entry adds nothing
    // to DataList.
    DataList.insert(DataList.end(), read->begin(), read->end());
    return true;
  });
  if (ok) engine::Log::Info("[UserAnimaBoxData] Build Done");
  return ok;
}

nlohmann::ordered_json UserAnimaBoxData::FileJson() const {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& info : DataList) list.push_back(ToJson(info));
  nlohmann::ordered_json doc;
  doc["list"] = std::move(list);
  return doc;
}

bool UserAnimaBoxData::Save() { return SaveFile(); }

void UserAnimaBoxData::OnSaved() { engine::Log::Info("[UserAnimaBoxData] Save Done"); }

bool UserAnimaBoxData::HoldsOwnValues(const nlohmann::json& _doc) const { return HoldsListOf(_doc, "userAnimaID"); }

UserAnimaBoxDataInfo* UserAnimaBoxData::SearchData(int64_t _userAnimaID) {
  // The parameter is wider than the stored id, so a negative value stays distinct from large ids.
  if (_userAnimaID < 0) return nullptr;
  for (auto& info : DataList) {
    if (info.userAnimaID == _userAnimaID) return &info;
  }
  return nullptr;
}

uint32_t UserAnimaBoxData::AddUserAnimaBoxData(UserAnimaBoxDataInfo _data) {
  // The smallest id not in use, counting from 0. One pass over the ids in use instead of a
  // search per candidate keeps large boxes cheap.
  uint32_t candidate = 0;
  if (!DataList.empty()) {
    std::vector<uint32_t> used;
    used.reserve(DataList.size());
    for (const auto& info : DataList) used.push_back(info.userAnimaID);
    std::sort(used.begin(), used.end());
    // With 0, 1 and 3 in use the candidate goes to 1, then 2, and 3 ends the search: the new id is
    // 2. A repeated id is below the candidate by then and is passed over.
    for (const uint32_t id : used) {
      if (id == candidate)
        ++candidate;
      else if (id > candidate)
        break;
    }
  }
  _data.userAnimaID = candidate;
  DataList.push_back(_data);
  return candidate;
}

void UserAnimaBoxData::DeleteUserAnimaBoxData(const UserAnimaBoxDataInfo& _data) {
  const auto it = std::find_if(DataList.begin(), DataList.end(), [&](const UserAnimaBoxDataInfo& _e) {
    // Ids of deleted entries are given out again, so the species must match too, or an outdated
    // copy could remove a newer anima.
    return _e.userAnimaID == _data.userAnimaID && _e.animaID == _data.animaID;
  });
  if (it != DataList.end()) DataList.erase(it);
}

nlohmann::ordered_json ToJson(const UserAnimaBoxDataInfo& _info) {
  nlohmann::ordered_json j;
  j["userAnimaID"] = _info.userAnimaID;
  j["animaID"] = _info.animaID;
  j["level"] = _info.level;
  j["exp"] = _info.exp;
  j["favorite"] = _info.favorite;
  return j;
}

bool FromJson(const nlohmann::json& _json, UserAnimaBoxDataInfo& _info, std::string& _error) {
  // Reading stops at the first member that fails, so the members after it keep the values they
  // had.
  return ReadMember(_json, "userAnimaID", _info.userAnimaID, _error) && ReadMember(_json, "animaID", _info.animaID, _error) &&
         ReadMember(_json, "level", _info.level, _error) && ReadMember(_json, "exp", _info.exp, _error) &&
         ReadMember(_json, "favorite", _info.favorite, _error);
}

}  // namespace game
