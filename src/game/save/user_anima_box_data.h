// The box record: every anima the player owns now, stored encrypted in
// "Save/j_cpt_user_anima_box_data.bin".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/save/save_store.h"

namespace game {

struct UserAnimaBoxDataInfo {
  uint32_t userAnimaID = 0;
  uint32_t animaID = 0;
  uint32_t level = 0;
  uint32_t exp = 0;
  uint32_t favorite = 0;

  void Clear() noexcept { *this = UserAnimaBoxDataInfo{}; }
};

class UserAnimaBoxData : public RecordFile {
 public:
  UserAnimaBoxData() : RecordFile(/*_encrypted=*/true) {}

  bool Initialize();
  void ResetData();
  // Appends the entries of the file to the list.
  bool Build();
  bool Save();
  [[nodiscard]] const char* GetLocalPath() const noexcept override { return "Save/j_cpt_user_anima_box_data.bin"; }

  [[nodiscard]] std::vector<UserAnimaBoxDataInfo>& GetUserAnimaBoxDataInfo() noexcept { return DataList; }
  [[nodiscard]] const std::vector<UserAnimaBoxDataInfo>& GetUserAnimaBoxDataInfo() const noexcept { return DataList; }
  [[nodiscard]] UserAnimaBoxDataInfo& GetUserAnimaBoxDataInfo(int _idx) { return DataList.at(static_cast<size_t>(_idx)); }
  // The first entry with that user anima id; a negative id matches none.
  [[nodiscard]] UserAnimaBoxDataInfo* SearchData(int64_t _userAnimaID);
  [[nodiscard]] bool IsEmpty() const noexcept { return DataList.empty(); }

  // Gives the entry the smallest user anima id not in use, appends it and returns the id.
  uint32_t AddUserAnimaBoxData(UserAnimaBoxDataInfo _data);
  // Removes the first entry whose user anima id and species both match.
  void DeleteUserAnimaBoxData(const UserAnimaBoxDataInfo& _data);

  // The entries, in order of addition. Others change entries in place before a save; a
  // reference to an entry holds until the list itself changes.
  std::vector<UserAnimaBoxDataInfo> DataList;

  [[nodiscard]] nlohmann::ordered_json FileJson() const override;

 private:
  void ResetValues() override { ResetData(); }
  bool SaveValues() override { return Save(); }
  void OnSaved() override;
  [[nodiscard]] bool HoldsOwnValues(const nlohmann::json& _doc) const override;
};

nlohmann::ordered_json ToJson(const UserAnimaBoxDataInfo& _info);
bool FromJson(const nlohmann::json& _json, UserAnimaBoxDataInfo& _info, std::string& _error);

}  // namespace game
