// The species record: every species the player has ever owned, with how often one was obtained,
// stored as plain JSON in "Save/j_user_anima_record_data.bin". Entries are never removed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/save/save_store.h"

namespace game {

struct UserAnimaRecordDataInfo {
  uint32_t animaID = 0;
  uint32_t getCount = 0;
};

class UserAnimaRecordData : public RecordFile {
 public:
  static constexpr uint32_t DATA_ELEMENT_NUM = 2;

  UserAnimaRecordData() : RecordFile(/*_encrypted=*/false) {}

  bool Initialize();
  void ResetData();
  bool Build();
  bool Save();
  [[nodiscard]] const char* GetLocalPath() const noexcept override { return "Save/j_user_anima_record_data.bin"; }

  [[nodiscard]] const std::vector<UserAnimaRecordDataInfo>& GetUserAnimaRecordDataInfo() const noexcept { return DataList; }
  [[nodiscard]] const std::vector<UserAnimaRecordDataInfo>& GetDataList() const noexcept { return DataList; }
  [[nodiscard]] const UserAnimaRecordDataInfo& GetUserAnimaRecordDataInfo(int _idx) const {
    return DataList.at(static_cast<size_t>(_idx));
  }
  [[nodiscard]] const UserAnimaRecordDataInfo* SearchData(uint32_t _animaID) const;
  [[nodiscard]] bool IsExistsAnimaData(uint32_t _animaID) const { return SearchData(_animaID) != nullptr; }
  [[nodiscard]] bool IsEmpty() const noexcept { return DataList.empty(); }
  // Counts one acquisition of the species.
  void AddUserAnimaRecordData(uint32_t _animaID);

  std::vector<UserAnimaRecordDataInfo> DataList;

  [[nodiscard]] nlohmann::ordered_json FileJson() const override;

 private:
  void ResetValues() override { ResetData(); }
  bool SaveValues() override { return Save(); }
  void OnSaved() override;
  [[nodiscard]] bool HoldsOwnValues(const nlohmann::json& _doc) const override;
};

nlohmann::ordered_json ToJson(const UserAnimaRecordDataInfo& _info);

}  // namespace game
