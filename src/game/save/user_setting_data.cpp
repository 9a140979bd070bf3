/*
 * Loads and stores the volume levels and on/off switches for two sound groups. Initialize falls
 * back to the struct's defaults and writes them when no file could be loaded; Build reads the four
 * members and FileJson writes them back under the same keys.
 */
#include "game/save/user_setting_data.h"

#include "game/core/debug_utility.h"

namespace game {

bool UserSettingData::Initialize() {
  if (!InitializeFile()) {
    // Puts the defaults in place before the write, so the new file does not take over leftover
    // values.
    ResetData();
    (void)Save();
  }
  return true;
}

bool UserSettingData::Build() {
  const bool ok = BuildJson([this](const nlohmann::json& _json, std::string& _error) {
    // Overrides the struct's own defaults of 8 and true, so a file holding just "bgmVolumeLevel" 5
    // gives 5, 0, false and false.
    UserSettingDataInfo read{.bgmVolumeLevel = 0, .seVolumeLevel = 0, .isBGMEnable = false, .isSEEnable = false};
    if (!ReadMember(_json, "bgmVolumeLevel", read.bgmVolumeLevel, _error) ||
        !ReadMember(_json, "seVolumeLevel", read.seVolumeLevel, _error) ||
        !ReadMember(_json, "isBGMEnable", read.isBGMEnable, _error) ||
        !ReadMember(_json, "isSEEnable", read.isSEEnable, _error)) {
      return false;
    }
    // Assigned once all four reads succeeded, so a failure never leaves a mix of old and new
    // settings.
    Data = read;
    return true;
  });
  if (ok) DebugUtility::Print("[UserSettingData] Build Done");
  return ok;
}

nlohmann::ordered_json UserSettingData::FileJson() const { return ToJson(Data); }

bool UserSettingData::Save() { return SaveFile(); }

void UserSettingData::OnSaved() { DebugUtility::Print("[UserSettingData] Save Done"); }

bool UserSettingData::HoldsOwnValues(const nlohmann::json& _doc) const {
  return HoldsAnyMember(_doc, {"bgmVolumeLevel", "seVolumeLevel", "isBGMEnable", "isSEEnable"});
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
