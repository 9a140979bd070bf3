// The sound settings of the option menu, stored as plain JSON in "Save/j_user_setting_data.bin".
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "game/save/save_store.h"

namespace game {

// These defaults are the values ResetData restores, and so what a first run stores. Build starts
// from 0 and false instead, so changing a default here does not change how an incomplete file is
// read.
struct UserSettingDataInfo {
  int32_t bgmVolumeLevel = 8;
  int32_t seVolumeLevel = 8;
  bool isBGMEnable = true;
  bool isSEEnable = true;
};

class UserSettingData : public RecordFile {
 public:
  UserSettingDataInfo Data;

  UserSettingData() : RecordFile(/*_encrypted=*/false) {}

  bool Initialize();
  // Changes memory only; the file keeps its values until Save.
  void ResetData() { Data = UserSettingDataInfo{}; }
  // Replaces the values with the file's; a member missing in the file gives 0 or false.
  bool Build();
  bool Save();
  [[nodiscard]] const char* GetLocalPath() const noexcept override { return "Save/j_user_setting_data.bin"; }

  [[nodiscard]] int32_t GetBgmVolumeLevel() const noexcept { return Data.bgmVolumeLevel; }
  // Stores the level as given, without a range check, and does not save. The other setters work
  // the same way, so a caller can change several settings and write them with one Save.
  void SetBgmVolumeLevel(int32_t _level) noexcept { Data.bgmVolumeLevel = _level; }
  [[nodiscard]] int32_t GetSeVolumeLevel() const noexcept { return Data.seVolumeLevel; }
  void SetSeVolumeLevel(int32_t _level) noexcept { Data.seVolumeLevel = _level; }
  [[nodiscard]] bool IsBGMEnable() const noexcept { return Data.isBGMEnable; }
  // The switch is separate from the level, so turning the sound off and on again keeps the chosen
  // volume.
  void SetBgmEnable(bool _isEnable) noexcept { Data.isBGMEnable = _isEnable; }
  [[nodiscard]] bool IsSEEnable() const noexcept { return Data.isSEEnable; }
  void SetSeEnable(bool _isEnable) noexcept { Data.isSEEnable = _isEnable; }

  [[nodiscard]] nlohmann::ordered_json FileJson() const override;

 private:
  void ResetValues() override { ResetData(); }
  bool SaveValues() override { return Save(); }
  void OnSaved() override;
  [[nodiscard]] bool HoldsOwnValues(const nlohmann::json& _doc) const override;
};

nlohmann::ordered_json ToJson(const UserSettingDataInfo& _info);

}  // namespace game
