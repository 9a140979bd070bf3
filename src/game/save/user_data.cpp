/*
 * Holds the player's counters, selection and version text in one struct and moves it to and from
 * JSON. Awake runs Initialize, which prepares the shared SaveStore if needed and then loads the
 * file or writes the present values. Setters and UpdateVersion change memory only; Save writes the
 * struct through FileJson, and OnSaved counts the write.
 */
#include "game/save/user_data.h"

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/world.h"
#include "game/core/debug_utility.h"
#include "game/core/game_def.h"

namespace game {

void UserData::Awake() { Initialize(); }

void UserData::Initialize() {
  // The store must have its folders before InitializeFile uses a path. The check skips a second
  // setup when the store is ready. A failed setup is logged and initialization goes on.
  if (!SaveStore::IsSetup()) {
    const engine::DataFolders& folders = world().engine().folders();
    std::string error;
    if (!SaveStore::Setup(folders.readOnly, folders.writable, &error)) engine::Log::Error("[SaveStore] {}", error);
  }
  if (!InitializeFile()) (void)Save();
}

void UserData::ResetData() {
  Data = UserDataInfo{};
  // A default UserDataInfo has an empty version, so the current one is filled in here.
  Data.version = GameDef::GetNowVersion();
}

bool UserData::Build() {
  const bool ok = BuildJson([this](const nlohmann::json& _json, std::string& _error) {
    // Parsed into a local first, so a member that fails to read leaves Data as it was rather than
    // half replaced.
    UserDataInfo read;
    if (!FromJson(_json, read, _error)) return false;
    Data = std::move(read);
    return true;
  });
  if (ok) DebugUtility::Print("[UserData] Build Done");
  return ok;
}

bool UserData::Save() { return SaveFile(); }

void UserData::OnSaved() {
  ++m_saveCount;
  DebugUtility::Print("[UserData] Save Done");
}

bool UserData::HoldsOwnValues(const nlohmann::json& _doc) const {
  return HoldsAnyMember(_doc, {"coinNum", "nutsNum", "selectUserAnimaID", "tutorialState", "dailyNutsBonusNum",
                               "lastDailyNutsBonusTicks", "version"});
}

bool UserData::IsCheckVersion() const { return Data.version == GameDef::GetNowVersion(); }

// Changes the text in memory; the file keeps the old version until the next Save.
void UserData::UpdateVersion() {
  if (!IsCheckVersion()) Data.version = GameDef::GetNowVersion();
}

nlohmann::ordered_json ToJson(const UserDataInfo& _info) {
  // Keys must match those FromJson reads; ordered_json keeps them in the order they are added.
  nlohmann::ordered_json j;
  j["coinNum"] = _info.coinNum;
  j["nutsNum"] = _info.nutsNum;
  j["selectUserAnimaID"] = _info.selectUserAnimaID;
  j["tutorialState"] = _info.tutorialState;
  j["dailyNutsBonusNum"] = _info.dailyNutsBonusNum;
  j["lastDailyNutsBonusTicks"] = _info.lastDailyNutsBonusTicks;
  j["version"] = _info.version;
  return j;
}

bool FromJson(const nlohmann::json& _json, UserDataInfo& _info, std::string& _error) {
  // The chain stops at the first member that fails, so _info may then be partly filled. Build
  // passes a temporary for this reason.
  return ReadMember(_json, "coinNum", _info.coinNum, _error) && ReadMember(_json, "nutsNum", _info.nutsNum, _error) &&
         ReadMember(_json, "selectUserAnimaID", _info.selectUserAnimaID, _error) &&
         ReadMember(_json, "tutorialState", _info.tutorialState, _error) &&
         ReadMember(_json, "dailyNutsBonusNum", _info.dailyNutsBonusNum, _error) &&
         ReadMember(_json, "lastDailyNutsBonusTicks", _info.lastDailyNutsBonusTicks, _error) &&
         ReadMember(_json, "version", _info.version, _error);
}

}  // namespace game
