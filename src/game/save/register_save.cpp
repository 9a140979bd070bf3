/*
 * Connects the save data to the engine: it registers the player record as a scene component and
 * offers the records to automation as JSON states and debug commands. The state providers only
 * read, and show what is in memory at that moment. The commands check their words first, then
 * change the records through GameDataUtility or directly, and save. A refused command returns
 * false with the reason in _what.
 */
#include "game/save/register_save.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/json_depth.h"
#include "engine/registry.h"
#include "game/data/gds_anima_data.h"
#include "game/data/gds_builder.h"
#include "game/data/hash32.h"
#include "game/save/event_flag.h"
#include "game/save/game_data_utility.h"
#include "game/save/save_store.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_anima_record_data.h"
#include "game/save/user_data.h"
#include "game/save/user_event_flag_data.h"
#include "game/save/user_setting_data.h"

namespace game {

namespace {

// The debug panel's edit of the player record: sets one field (by its saved name) to a JSON
// value and saves, as the on-device editor does. The record's own reader checks the value.
bool DebugUser(const std::vector<std::string>& _args, std::string& _what) {
  UserData* user = GameDataUtility::GetUserData();
  if (!user) {
    _what = "no player record yet (run the boot first)";
    return false;
  }
  // The edit is made on a JSON copy and read back into a fresh UserDataInfo, so a refused value
  // leaves the live record untouched.
  nlohmann::json record = ToJson(user->Data);
  // Assigning to an unknown name further down would simply add a member to the JSON object, so a
  // misspelt field has to be stopped here.
  if (!record.contains(_args[0])) {
    _what = "the player record has no field '" + _args[0] + "'";
    return false;
  }
  if (!engine::CheckJsonDepth(_args[1], "the value of debug-user", &_what)) return false;
  // With exceptions off, bad text comes back as a discarded value. A text needs its own JSON
  // quotes: 12 and "abc" with quotes parse, while a bare abc does not.
  const nlohmann::json value = nlohmann::json::parse(_args[1], nullptr, false);
  if (value.is_discarded()) {
    _what = "'" + _args[1] + "' is not a JSON value";
    return false;
  }
  record[_args[0]] = value;
  UserDataInfo edited;
  std::string error;
  if (!FromJson(record, edited, error)) {
    _what = "the player record refuses it: " + error;
    return false;
  }
  user->Data = edited;
  // The edit is already in memory at this point and stays there when the save fails.
  if (!user->Save()) {
    _what = "the player record could not be saved";
    return false;
  }
  return true;
}

// The debug panel's new anima: species ID at LEVEL joins the box (saved); SELECT makes it the
// anima shown at home.
bool DebugBoxAdd(const std::vector<std::string>& _args, std::string& _what) {
  const std::optional<uint32_t> animaID = IGDSBuilder::ParseUnsignedInt(_args[0]);
  const std::optional<uint32_t> level = IGDSBuilder::ParseUnsignedInt(_args[1]);
  if (!animaID || !level) {
    _what = "debug-box-add takes a species id and a level, both whole numbers";
    return false;
  }
  const GDSAnimaData* table = GameDataUtility::GetAnimaData();
  // Checked before anything is added, so the box and the species record never receive an id that
  // has no row in the table.
  if (!table || !table->SearchData(*animaID)) {
    _what = "no species " + _args[0] + " in the species table (run the boot first)";
    return false;
  }
  const bool select = _args.size() > 2;
  if (select && _args[2] != "select") {
    _what = "the third word of debug-box-add can only be 'select'";
    return false;
  }
  // Left unsaved here so that the box, the species record and the selection are written in the
  // single operation below. SaveRecords skips the null entry passed when nothing is selected, and
  // writes the player record last.
  const uint32_t userAnimaID = GameDataUtility::AddUserAnima(*animaID, *level, /*_isSave=*/false);
  UserData* user = GameDataUtility::GetUserData();
  if (select) user->SetSelectUserAnimaID(userAnimaID);
  (void)SaveStore::SaveRecords(
      {GameDataUtility::GetUserAnimaBoxData(), GameDataUtility::GetUserAnimaRecordData(), select ? user : nullptr});
  return true;
}

// The debug panel's switch of a first-time help flag: FLAG on|off, saved.
bool DebugFlag(const std::vector<std::string>& _args, std::string& _what) {
  std::optional<EventFlags> flag;
  // A new flag has to be added to this list, to the message below and to the "flags" provider
  // before automation can reach it.
  for (const EventFlags f : {EventFlags::FirstTutorial_Box, EventFlags::FirstTutorial_Shop}) {
    if (_args[0] == EventFlagName(f)) flag = f;
  }
  if (!flag) {
    _what = "no flag '" + _args[0] + "' (FirstTutorial_Box or FirstTutorial_Shop)";
    return false;
  }
  // Anything but "on" would count as off in the call below, so other words are refused first.
  if (_args[1] != "on" && _args[1] != "off") {
    _what = "debug-flag takes 'on' or 'off', not '" + _args[1] + "'";
    return false;
  }
  UserEventFlagData* flags = GameDataUtility::GetUserEventFlagData();
  // SetUserEventFlagEnable does nothing, and says nothing, when the record is missing, so that
  // case is caught here.
  if (!flags) {
    _what = "no event flag record yet (run the boot first)";
    return false;
  }
  GameDataUtility::SetUserEventFlagEnable(*flag, _args[1] == "on");
  if (!flags->Save()) {
    _what = "the event flags could not be saved";
    return false;
  }
  return true;
}

}  // namespace

void RegisterSaveComponents(engine::ComponentRegistry& _r) { _r.Register<UserData>("UserData"); }

// The providers capture nothing and ask the facade at each call, so they can be registered before
// the boot and still find records that are built or replaced later.
void RegisterSaveAutomation(engine::Engine& _engine) {
  _engine.AddStateProvider("user", []() -> nlohmann::json {
    UserData* user = GameDataUtility::GetUserData();
    return user ? nlohmann::json(ToJson(user->Data)) : nlohmann::json(nullptr);
  });
  _engine.AddStateProvider("box", []() -> nlohmann::json {
    // Before the boot this stays an empty array, where "user" and "settings" give null; "record"
    // follows the same rule as this one.
    nlohmann::json list = nlohmann::json::array();
    if (const UserAnimaBoxData* box = GameDataUtility::GetUserAnimaBoxData()) {
      for (const auto& info : box->GetUserAnimaBoxDataInfo()) list.push_back(nlohmann::json(ToJson(info)));
    }
    return list;
  });
  _engine.AddStateProvider("record", []() -> nlohmann::json {
    nlohmann::json list = nlohmann::json::array();
    if (const UserAnimaRecordData* record = GameDataUtility::GetUserAnimaRecordData()) {
      for (const auto& info : record->GetDataList()) list.push_back(nlohmann::json(ToJson(info)));
    }
    return list;
  });
  _engine.AddStateProvider("settings", []() -> nlohmann::json {
    const UserSettingData* settings = GameDataUtility::GetUserSettingData();
    return settings ? nlohmann::json(ToJson(settings->Data)) : nlohmann::json(nullptr);
  });
  _engine.AddStateProvider("flags", []() -> nlohmann::json {
    // Every flag the game knows, by name; one never set reads false without the error line.
    nlohmann::json flags = nlohmann::json::object();
    // Read from the table in memory, so a flag shows its new value even before it is saved.
    const auto& table = EventFlag::Instance().globalBitFlags;
    for (const EventFlags flag : {EventFlags::FirstTutorial_Box, EventFlags::FirstTutorial_Shop}) {
      const Hash32 key = Hash32::ComputeCrc32(EventFlagName(flag), kStringEncode::UTF8);
      flags[EventFlagName(flag)] = table.IsExist(key) && table.Get(key);
    }
    return flags;
  });
  // The handlers index the first two words without checking, and rely on minArgs = 2 for that.
  // Only debug-box-add accepts a third word, and it tests the count itself.
  _engine.AddScriptCommand("debug-flag", {.minArgs = 2, .maxArgs = 2, .run = DebugFlag});
  _engine.AddScriptCommand("debug-user", {.minArgs = 2, .maxArgs = 2, .run = DebugUser});
  _engine.AddScriptCommand("debug-box-add", {.minArgs = 2, .maxArgs = 3, .run = DebugBoxAdd});
}

}  // namespace game
