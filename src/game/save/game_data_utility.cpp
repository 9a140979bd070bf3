/*
 * Builds the game's tables and the player's records into one Facade held by the current game
 * context, and answers the scenes from it. CreateGDSInstance fills the tables and
 * CreateGDDInstance the records; before they run, the table and record getters return null and the
 * two sums return 0. The player record is different: it is a component of a world object, found by
 * GetUserData and not owned here. The coin, nuts and tutorial methods all go through that lookup.
 */
#include "game/save/game_data_utility.h"

#include <limits>
#include <map>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/world.h"
#include "game/core/game_context.h"
#include "game/data/crc32.h"
#include "game/data/gds_anima_data.h"
#include "game/data/gds_text_data.h"
#include "game/data/gds_validation.h"
#include "game/data/hash32.h"
#include "game/save/event_flag.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_anima_record_data.h"
#include "game/save/user_data.h"
#include "game/save/user_event_flag_data.h"
#include "game/save/user_rest_journal_data.h"
#include "game/save/user_setting_data.h"

namespace game {
namespace {

// The tables and records, kept by the world's game context.
struct Facade final : GameContext::Part {
  // Held weakly because the component belongs to its scene object; GetUserData searches the world
  // again whenever this reads as empty.
  engine::Weak<UserData> userData;
  std::unique_ptr<GDSAnimaData> animaData;
  std::unique_ptr<GDSAnimaExpTableData> animaExpTableData;
  std::unique_ptr<GDSTextData> textData;
  std::unique_ptr<UserAnimaBoxData> boxData;
  std::unique_ptr<UserSettingData> settingData;
  std::unique_ptr<UserAnimaRecordData> recordData;
  std::unique_ptr<UserEventFlagData> eventFlagData;
  std::unique_ptr<UserRestJournalData> restJournalData;
  // Written by CreateGDSInstance alone, so a record that fails to build leaves it unchanged.
  std::string lastError;
};

// Fetched anew on every call, so the answer follows whichever game context is current.
Facade& F() { return GameContext::Current().Get<Facade>(GameContext::Slot::DATA); }

// Counts stop at the largest value instead of wrapping around to a small one.
uint32_t SaturatingAdd(uint32_t _a, uint32_t _b) noexcept {
  // The room left is the maximum minus _a, which cannot wrap. With _a = 4294967290 the room is 5:
  // adding 5 gives 4294967295, and adding 6 stops at that same value.
  return _b > std::numeric_limits<uint32_t>::max() - _a ? std::numeric_limits<uint32_t>::max() : _a + _b;
}

}  // namespace

// All three tables are built before any result is judged, so lastError can gather a message from
// each, one per line. A failed cross-check returns at once and the checks after it do not run. A
// second call destroys the earlier tables, so pointers from the getters must not be kept across
// it.
bool GameDataUtility::CreateGDSInstance(const std::string& _dataFolder) {
  Facade& f = F();
  f.lastError.clear();
  f.animaData = std::make_unique<GDSAnimaData>(_dataFolder);
  const bool animaOk = f.animaData->Build();
  f.animaExpTableData = std::make_unique<GDSAnimaExpTableData>(_dataFolder);
  const bool expOk = f.animaExpTableData->Build();
  f.textData = std::make_unique<GDSTextData>(_dataFolder);
  const bool textOk = f.textData->Build();
  for (const IGDSBuilder* table :
       {static_cast<const IGDSBuilder*>(f.animaData.get()), static_cast<const IGDSBuilder*>(f.animaExpTableData.get()),
        static_cast<const IGDSBuilder*>(f.textData.get())}) {
    if (!table->GetLastError().empty()) {
      if (!f.lastError.empty()) f.lastError += "\n";
      f.lastError += table->GetLastError();
    }
  }
  // A row that points at a missing one fails now, naming it, rather than during play.
  std::string crossError;
  // The check compares rows of both tables, so it runs only when both were built; otherwise one
  // unreadable file would also be reported as missing rows.
  if (animaOk && expOk && !ValidateAnimaTables(*f.animaData, *f.animaExpTableData, &crossError)) {
    if (!f.lastError.empty()) f.lastError += "\n";
    f.lastError += crossError;
    return false;
  }
  // The shop table loads with its scene; its items are checked against the species now, so an
  // egg of a species that does not exist is never sold.
  if (animaOk && engine::FileExists(_dataFolder + GDSShopData::GetLocalPath())) {
    // This copy serves the check alone and is dropped at the end of the block.
    GDSShopData shop(_dataFolder);
    // A shop table that does not build adds no message here, and the result then depends on the
    // three tables above.
    if (shop.Build() && !ValidateShopTable(shop, *f.animaData, &crossError)) {
      if (!f.lastError.empty()) f.lastError += "\n";
      f.lastError += crossError;
      return false;
    }
  }
  return animaOk && expOk && textOk;
}

// SaveStore::Setup must come first, because RecordFile::InitializeFile copies the key, the IV and
// the writable folder from the store. Initialize must in turn precede Build, which needs that
// folder to find the file.
bool GameDataUtility::CreateGDDInstance() {
  Facade& f = F();
  f.boxData = std::make_unique<UserAnimaBoxData>();
  f.boxData->Initialize();
  f.settingData = std::make_unique<UserSettingData>();
  f.settingData->Initialize();
  f.recordData = std::make_unique<UserAnimaRecordData>();
  f.recordData->Initialize();
  f.eventFlagData = std::make_unique<UserEventFlagData>();
  f.eventFlagData->Initialize();
  // Each build runs even after another failed, so that every damaged file is known at once.
  const bool boxOk = f.boxData->Build();
  const bool settingOk = f.settingData->Build();
  const bool recordOk = f.recordData->Build();
  const bool flagOk = f.eventFlagData->Build();
  // The rest journal never stops the boot: a damaged one is kept aside and a new one starts.
  f.restJournalData = std::make_unique<UserRestJournalData>();
  f.restJournalData->Initialize();
  if (!f.restJournalData->Build() && f.restJournalData->IsDamaged()) {
    engine::Log::Warning("[UserRestJournalData] {}; it is kept aside as {}.damaged and a new journal starts",
                         f.restJournalData->GetLastError(), f.restJournalData->GetLocalPath());
    // RecordFile::StartOver renames the file and its backup aside, takes the journal off the
    // store's damage list and saves default values. The warning comes before it because a
    // successful save clears the last error.
    f.restJournalData->StartOver();
  }
  return boxOk && settingOk && recordOk && flagOk;
}

const std::string& GameDataUtility::GetLastError() noexcept { return F().lastError; }

const GDSAnimaData* GameDataUtility::GetAnimaData() noexcept { return F().animaData.get(); }
const GDSAnimaExpTableData* GameDataUtility::GetAnimaExpTableData() noexcept { return F().animaExpTableData.get(); }
const GDSTextData* GameDataUtility::GetTextData() noexcept { return F().textData.get(); }

std::string GameDataUtility::SearchText(const std::string& _strId) {
  const GDSTextData* table = F().textData.get();
  // Rows are found by the CRC-32 of the id's UTF-8 bytes. A table that is not built yet takes the
  // same path as a missing row.
  const GDSTextDataInfo* row = table ? table->SearchDataByStrIdCrc(Crc32::CalcUtf8(_strId)) : nullptr;
  if (!row) {
    engine::Log::Error("[GameDataUtility] the text table has no text \"{}\"", _strId);
    return _strId;
  }
  return row->text;
}

// Only a found component is kept. A failed lookup is logged and tried again at the next call, so
// calls made before the world scene is ready do no lasting harm, but callers must handle null.
UserData* GameDataUtility::GetUserData() {
  Facade& f = F();
  if (!f.userData) {
    engine::World* world = engine::World::Current();
    engine::GameObject* obj = world ? world->Find("UserData") : nullptr;
    if (!obj) {
      engine::Log::Error("[GameDataUtility] the world scene has no active object \"UserData\"");
      return nullptr;
    }
    f.userData = obj->GetComponent<UserData>();
    if (!f.userData) engine::Log::Error("[GameDataUtility] \"UserData\" has no UserData component");
  }
  return f.userData.Get();
}

void GameDataUtility::Save() {
  if (UserData* u = GetUserData()) (void)u->Save();
}

UserSettingData* GameDataUtility::GetUserSettingData() noexcept { return F().settingData.get(); }
void GameDataUtility::SaveUserSettingData() {
  if (UserSettingData* s = F().settingData.get()) (void)s->Save();
}
UserAnimaRecordData* GameDataUtility::GetUserAnimaRecordData() noexcept { return F().recordData.get(); }
UserAnimaBoxData* GameDataUtility::GetUserAnimaBoxData() noexcept { return F().boxData.get(); }
UserEventFlagData* GameDataUtility::GetUserEventFlagData() noexcept { return F().eventFlagData.get(); }
UserRestJournalData* GameDataUtility::GetUserRestJournalData() noexcept { return F().restJournalData.get(); }

uint32_t GameDataUtility::GetUserCoinNum() {
  UserData* u = GetUserData();
  // A missing player record reads as 0, the same as a player with no coins; GetUserData has logged
  // the difference.
  return u ? u->GetCoinNum() : 0;
}
void GameDataUtility::SetUserCoinNum(uint32_t _coinNum) {
  // Without a player record the amount is dropped, and the only trace is the error from
  // GetUserData. The other setters and adders below behave the same way.
  if (UserData* u = GetUserData()) u->SetCoinNum(_coinNum);
}
void GameDataUtility::AddUserCoinNum(uint32_t _coinNum) {
  if (UserData* u = GetUserData()) u->SetCoinNum(SaturatingAdd(u->GetCoinNum(), _coinNum));
}
uint32_t GameDataUtility::GetUserNutsNum() {
  UserData* u = GetUserData();
  return u ? u->GetNutsNum() : 0;
}
void GameDataUtility::SetUserNutsNum(uint32_t _num) {
  if (UserData* u = GetUserData()) u->SetNutsNum(_num);
}
void GameDataUtility::AddUserNutsNum(uint32_t _num) {
  if (UserData* u = GetUserData()) u->SetNutsNum(SaturatingAdd(u->GetNutsNum(), _num));
}

TutorialState GameDataUtility::GetTutorialState() {
  UserData* u = GetUserData();
  // The record holds the state as a plain number and the cast keeps it as it is, so renumbering
  // the enumerators would change what existing saves mean. No player record gives state 0.
  return static_cast<TutorialState>(u ? u->GetTutorialState() : 0);
}
void GameDataUtility::SetTutorialState(TutorialState _state) {
  if (UserData* u = GetUserData()) u->SetTutorialState(static_cast<uint32_t>(_state));
}

bool GameDataUtility::IsExistsUserAnimaRecord(uint32_t _animaID) {
  const UserAnimaRecordData* r = F().recordData.get();
  // False also when the records have not been built yet.
  return r && r->IsExistsAnimaData(_animaID);
}

bool GameDataUtility::IsUserEventFlagEnable(EventFlags _flag) {
  const UserEventFlagData* d = F().eventFlagData.get();
  return d && d->IsFlagEnable(_flag);
}

bool GameDataUtility::IsUserEventFlagSet(EventFlags _flag) {
  // Asks the flag table itself and not the record, so this works even before the record is built.
  const auto& table = EventFlag::Instance().globalBitFlags;
  const Hash32 key = Hash32::ComputeCrc32(EventFlagName(_flag), kStringEncode::UTF8);
  // IsExist has to come first: it stops the expression before Get, which logs an error for an
  // unknown key.
  return table.IsExist(key) && table.Get(key);
}

void GameDataUtility::SetUserEventFlagEnable(EventFlags _flag, bool _isEnable) {
  if (UserEventFlagData* d = F().eventFlagData.get()) d->SetFlagEnable(_flag, _isEnable);
}

uint32_t GameDataUtility::AddUserAnima(uint32_t _animaID, uint32_t _level, bool _isSave) {
  Facade& f = F();
  // Both records are required before either is touched, so the box cannot gain an anima that the
  // species record does not count.
  if (!f.boxData || !f.recordData) {
    engine::Log::Error("[GameDataUtility] AddUserAnima before the player records were built");
    return 0;
  }
  UserAnimaBoxDataInfo info;
  info.Clear();
  info.animaID = _animaID;
  info.level = _level;
  const uint32_t id = f.boxData->AddUserAnimaBoxData(info);
  f.recordData->AddUserAnimaRecordData(_animaID);
  // One operation for both files: with two records the store writes a journal first, so a start
  // can finish a save that was cut short. A failure is not returned from here; the store logs it
  // and retries records that are behind at the next save.
  if (_isSave) (void)SaveStore::SaveRecords({f.boxData.get(), f.recordData.get()});
  return id;
}

uint32_t GameDataUtility::CalcTotalPanelFrameLv() {
  const UserAnimaBoxData* box = F().boxData.get();
  if (!box) return 0;
  // Best grade by species. If species 7 is in the box with grades 1, 3 and 2, and species 9 with
  // grade 2, the map ends as 7:3 and 9:2 and the total is 5.
  std::map<uint32_t, uint32_t> best;
  for (const auto& info : box->GetUserAnimaBoxDataInfo()) {
    const auto grade = static_cast<uint32_t>(AnimaDef::GetPanelFrameType(info.level));
    if (grade == 0) continue;
    // An entry that is already there is left alone by try_emplace, so a later anima of the same
    // species has to raise it by hand, and only when its grade is higher.
    auto [it, added] = best.try_emplace(info.animaID, grade);
    if (!added && grade > it->second) it->second = grade;
  }
  uint32_t total = 0;
  for (const auto& [animaID, grade] : best) total += grade;
  return total;
}

uint32_t GameDataUtility::CalcTotalRare() {
  const UserAnimaRecordData* record = F().recordData.get();
  const GDSAnimaData* species = F().animaData.get();
  if (!record || !species) return 0;
  std::map<uint32_t, uint32_t> rares;
  for (const auto& entry : record->GetDataList()) {
    const GDSAnimaDataInfo* row = species->SearchData(entry.animaID);
    // A species without a row in the table has no rarity to add, and a rarity of 0 would not
    // change the sum.
    if (!row || row->rare == 0) continue;
    // Keyed by species so that a repeated entry counts once: species 3 with rarity 2 listed twice,
    // and species 5 with rarity 4, give 6 and not 8.
    rares.try_emplace(entry.animaID, row->rare);
  }
  uint32_t total = 0;
  for (const auto& [animaID, rare] : rares) total += rare;
  return total;
}

}  // namespace game
