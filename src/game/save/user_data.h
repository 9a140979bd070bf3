// The player record: counters and progress, on the world scene's "UserData" object.
// The values live in memory here; reading and writing the record's file is the save store's.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/object.h"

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

class UserData : public engine::Component {
 public:
  UserDataInfo Data;

  void Awake() override;

  void ResetData();
  // Takes the record's values from its file. Until the save store exists the values in
  // memory stand as read.
  bool Build();
  void Save();

  [[nodiscard]] static const char* GetLocalPath() noexcept { return "Save/cpt_j_user_data.bin"; }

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

 private:
  int m_saveCount = 0;
};

// The record as the state dump shows it: its fields by name.
nlohmann::json ToJson(const UserDataInfo& _info);

}  // namespace game
