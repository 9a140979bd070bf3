#include "game/save/user_data.h"

#include <nlohmann/json.hpp>

#include "game/foundation/debug_utility.h"
#include "game/foundation/game_def.h"

namespace game {

void UserData::Awake() { ResetData(); }

void UserData::ResetData() {
  Data = UserDataInfo{};
  Data.version = GameDef::GetNowVersion();
}

bool UserData::Build() {
  DebugUtility::Print("[UserData] Build Done");
  return true;
}

void UserData::Save() {
  ++m_saveCount;
  DebugUtility::Print("[UserData] Save Done");
}

bool UserData::IsCheckVersion() const { return Data.version == GameDef::GetNowVersion(); }

void UserData::UpdateVersion() {
  if (!IsCheckVersion()) Data.version = GameDef::GetNowVersion();
}

nlohmann::json ToJson(const UserDataInfo& _info) {
  return nlohmann::json{{"coinNum", _info.coinNum},
                        {"nutsNum", _info.nutsNum},
                        {"selectUserAnimaID", _info.selectUserAnimaID},
                        {"tutorialState", _info.tutorialState},
                        {"dailyNutsBonusNum", _info.dailyNutsBonusNum},
                        {"lastDailyNutsBonusTicks", _info.lastDailyNutsBonusTicks},
                        {"version", _info.version}};
}

}  // namespace game
