// The player record: counters and progress, on the world scene's "UserData" object, stored
// encrypted in "Save/cpt_j_user_data.bin".
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/object.h"
#include "game/save/save_store.h"

namespace game {

struct UserDataInfo {
  uint32_t coinNum = 0;
  uint32_t nutsNum = 0;
  uint32_t selectUserAnimaID = 0;
  uint32_t tutorialState = 0;
  uint32_t dailyNutsBonusNum = 0;
  int64_t lastDailyNutsBonusTicks = 0;
  std::string version;
};

nlohmann::ordered_json ToJson(const UserDataInfo& _info);

class UserData : public engine::Component, public RecordFile {
 public:
  UserDataInfo Data;

  UserData() : RecordFile(/*_encrypted=*/true) {}

  // Sets the record up as soon as it exists: a first run writes the defaults at once.
  void Awake() override;

  void Initialize();
  void ResetData();
  // Replaces the values with the file's. False when the file and its backup are damaged; the
  // values are then the defaults and the damage waits for the player's choice.
  bool Build();
  // Writes the whole record; false (logged, values kept) when the write fails.
  bool Save();

  [[nodiscard]] const char* GetLocalPath() const noexcept override { return "Save/cpt_j_user_data.bin"; }

  [[nodiscard]] uint32_t GetCoinNum() const noexcept { return Data.coinNum; }
  void SetCoinNum(uint32_t _num) noexcept { Data.coinNum = _num; }
  [[nodiscard]] uint32_t GetNutsNum() const noexcept { return Data.nutsNum; }
  void SetNutsNum(uint32_t _num) noexcept { Data.nutsNum = _num; }
  [[nodiscard]] uint32_t GetSelectUserAnimaID() const noexcept { return Data.selectUserAnimaID; }
  void SetSelectUserAnimaID(uint32_t _id) noexcept { Data.selectUserAnimaID = _id; }
  [[nodiscard]] uint32_t GetTutorialState() const noexcept { return Data.tutorialState; }
  void SetTutorialState(uint32_t _state) noexcept { Data.tutorialState = _state; }
  [[nodiscard]] uint32_t GetDailyNutsBonusNum() const noexcept { return Data.dailyNutsBonusNum; }
  void SetDailyNutsBonusNum(uint32_t _num) noexcept { Data.dailyNutsBonusNum = _num; }
  [[nodiscard]] int64_t GetLastDailyNutsBonusTicks() const noexcept { return Data.lastDailyNutsBonusTicks; }
  void SetLastDailyNutsBonusTicks(int64_t _ticks) noexcept { Data.lastDailyNutsBonusTicks = _ticks; }

  // True when the stored version text is the current one (ordinal comparison).
  [[nodiscard]] bool IsCheckVersion() const;
  void UpdateVersion();

  [[nodiscard]] int saveCount() const noexcept { return m_saveCount; }
  [[nodiscard]] nlohmann::ordered_json FileJson() const override { return ToJson(Data); }

 private:
  void OnSaved() override;
  [[nodiscard]] bool HoldsOwnValues(const nlohmann::json& _doc) const override;
  void ResetValues() override { ResetData(); }
  bool SaveValues() override { return Save(); }
  int m_saveCount = 0;
};

// The record as its file and the state dump hold it: its fields by name, in field order.
nlohmann::ordered_json ToJson(const UserDataInfo& _info);
// Takes the members of a stored record; fields without a member are 0 (the version empty).
bool FromJson(const nlohmann::json& _json, UserDataInfo& _info, std::string& _error);

}  // namespace game
