#include "game/save/user_setting_data.h"

#include "game/foundation/debug_utility.h"

namespace game {

bool UserSettingData::Initialize() {
  if (!InitializeFile()) {
    ResetData();
    (void)Save();
  }
  return true;
}

bool UserSettingData::Build() {
  const bool ok = BuildJson([this](const nlohmann::json& _json, std::string& _error) {
    UserSettingDataInfo read{.bgmVolumeLevel = 0, .seVolumeLevel = 0, .isBGMEnable = false, .isSEEnable = false};
    if (!ReadMember(_json, "bgmVolumeLevel", read.bgmVolumeLevel, _error) ||
        !ReadMember(_json, "seVolumeLevel", read.seVolumeLevel, _error) ||
        !ReadMember(_json, "isBGMEnable", read.isBGMEnable, _error) ||
        !ReadMember(_json, "isSEEnable", read.isSEEnable, _error)) {
      return false;
    }
    Data = read;
    return true;
  });
  if (ok) DebugUtility::Print("[UserSettingData] Build Done");
  return ok;
}

bool UserSettingData::Save() {
  if (!SaveJson(ToJson(Data))) return false;
  DebugUtility::Print("[UserSettingData] Save Done");
  return true;
}

nlohmann::ordered_json ToJson(const UserSettingDataInfo& _info) {
  nlohmann::ordered_json j;
  j["bgmVolumeLevel"] = _info.bgmVolumeLevel;
  j["seVolumeLevel"] = _info.seVolumeLevel;
  j["isBGMEnable"] = _info.isBGMEnable;
  j["isSEEnable"] = _info.isSEEnable;
  return j;
}

}  // namespace game
