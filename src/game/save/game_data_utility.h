// The data facade: the one place from which scenes reach the game's tables and the player's
// records. It owns them for the whole run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/core/game_def.h"
#include "game/save/event_flag.h"

namespace game {

class UserData;
class GDSAnimaData;
class GDSAnimaExpTableData;
class GDSTextData;
class UserAnimaBoxData;
class UserSettingData;
class UserAnimaRecordData;
class UserEventFlagData;
class UserRestJournalData;

class GameDataUtility {
 public:
  // Builds the tables (species, experience curves, texts) from the data folder. False when one
  // of them cannot be built; `GetLastError()` names the file and what is wrong.
  static bool CreateGDSInstance(const std::string& _dataFolder);
  // Makes, initialises and builds the box, setting, species, event-flag and rest-journal records. False when
  // a record's file is damaged with no usable backup (see `SaveStore::Damaged`).
  static bool CreateGDDInstance();
  [[nodiscard]] static const std::string& GetLastError() noexcept;

  [[nodiscard]] static const GDSAnimaData* GetAnimaData() noexcept;
  [[nodiscard]] static const GDSAnimaExpTableData* GetAnimaExpTableData() noexcept;
  [[nodiscard]] static const GDSTextData* GetTextData() noexcept;
  // The text of a text id. An id without a row is an error of the shipped data: it is logged
  // and the id itself is shown, so the screen still says something.
  [[nodiscard]] static std::string SearchText(const std::string& _strId);

  // The "UserData" component of the world scene, looked up on first use and then kept.
  [[nodiscard]] static UserData* GetUserData();
  static void Save();

  [[nodiscard]] static UserSettingData* GetUserSettingData() noexcept;
  static void SaveUserSettingData();
  [[nodiscard]] static UserAnimaRecordData* GetUserAnimaRecordData() noexcept;
  [[nodiscard]] static UserAnimaBoxData* GetUserAnimaBoxData() noexcept;
  [[nodiscard]] static UserEventFlagData* GetUserEventFlagData() noexcept;
  // The rest journal (built with the records above; a damaged one is replaced, never reported).
  [[nodiscard]] static UserRestJournalData* GetUserRestJournalData() noexcept;

  [[nodiscard]] static uint32_t GetUserCoinNum();
  static void SetUserCoinNum(uint32_t _coinNum);
  static void AddUserCoinNum(uint32_t _coinNum);
  [[nodiscard]] static uint32_t GetUserNutsNum();
  static void SetUserNutsNum(uint32_t _num);
  static void AddUserNutsNum(uint32_t _num);

  [[nodiscard]] static TutorialState GetTutorialState();
  static void SetTutorialState(TutorialState _state);

  [[nodiscard]] static bool IsExistsUserAnimaRecord(uint32_t _animaID);
  [[nodiscard]] static bool IsUserEventFlagEnable(EventFlags _flag);
  // Like IsUserEventFlagEnable, but a flag never set reads as not set without the flag table's
  // unknown-flag error: for first-visit flags, which are unknown until the first visit ends.
  [[nodiscard]] static bool IsUserEventFlagSet(EventFlags _flag);
  static void SetUserEventFlagEnable(EventFlags _flag, bool _isEnable);

  // A new owned anima of the species at the level: added to the box (which gives its user anima
  // id), counted in the species record, both files saved as one operation (with `_isSave`; a
  // caller that changes more records saves them all together). Returns the user anima id.
  static uint32_t AddUserAnima(uint32_t _animaID, uint32_t _level, bool _isSave = true);
  // The best frame grade of each species in the box, summed.
  [[nodiscard]] static uint32_t CalcTotalPanelFrameLv();
  // The rarity of every species ever owned, summed.
  [[nodiscard]] static uint32_t CalcTotalRare();
};

}  // namespace game
