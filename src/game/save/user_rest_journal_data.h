// The rest journal: one entry for every rest that ended, stored as plain JSON in
// "Save/j_user_rest_journal_data.bin".
//
// The file grows with the player's habit but not without bound: past MAX_ENTRY_NUM entries the
// oldest are folded into totals per calendar month (and the days with a successful rest into
// runs of days), so that every total and streak the journal shows keeps its value while the
// file stays small.
//
// Entries are kept in the order the rests began (newest last here, first on screen); each rest
// has an id of its own and is written once, so a clock moved back between two rests changes
// their number never, and their order only as their dates say.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/save/save_store.h"

namespace game {

// How a rest ended. Stored as its number.
enum class RestOutcome : uint32_t { SUCCESS = 0, WOKEN = 1, LEFT = 2, QUIT = 3, MAX_NUM = 4 };
[[nodiscard]] const char* RestOutcomeName(RestOutcome _outcome) noexcept;

struct UserRestJournalEntry {
  uint32_t restID = 0;       // given by the record, one per rest, never reused
  int64_t beginTick = 0;     // local wall-clock ticks when the rest began
  uint32_t settingTime = 0;  // seconds chosen
  uint32_t countTime = 0;    // seconds counted down before the rest ended
  RestOutcome outcome = RestOutcome::SUCCESS;
  uint32_t stars = 0;    // stars paid (0 for a rest that did not succeed)
  uint32_t exp = 0;      // experience given
  uint32_t animaID = 0;  // species of the anima that slept
  uint32_t level = 0;    // its level when the rest began
  bool useNuts = false;  // a nut was used
};

// The rests of one calendar month that were folded out of the entries.
struct UserRestMonthTotal {
  int32_t month = 0;  // year * 100 + month, as 202612
  uint32_t restNum = 0;
  uint32_t successNum = 0;
  uint64_t countTime = 0;  // seconds
  uint64_t stars = 0;
  uint64_t exp = 0;
};

// A run of consecutive local days (day numbers since 0001-01-01) that each held a successful
// rest among the folded entries.
struct UserRestDayRun {
  int64_t firstDay = 0;
  int64_t lastDay = 0;
};

class UserRestJournalData : public RecordFile {
 public:
  // Entries kept one by one; older ones are folded into the month totals.
  static constexpr size_t MAX_ENTRY_NUM = 10000;
  static constexpr int64_t TICKS_PER_DAY = 86400LL * 10'000'000LL;

  UserRestJournalData() : RecordFile(/*_encrypted=*/false) {}

  bool Initialize();
  void ResetData();
  bool Build();
  bool Save();
  [[nodiscard]] const char* GetLocalPath() const noexcept override { return "Save/j_user_rest_journal_data.bin"; }

  // Appends one rest (its id is given here) and folds what passed MAX_ENTRY_NUM. Not saved: the
  // caller saves it in the operation that pays the rest's reward. Returns the rest's id.
  uint32_t AddEntry(UserRestJournalEntry _entry);
  // Folds the entries that began first until at most `_keep` remain.
  void FoldOldest(size_t _keep = MAX_ENTRY_NUM);

  [[nodiscard]] const std::vector<UserRestJournalEntry>& Entries() const noexcept { return m_entries; }
  [[nodiscard]] const std::vector<UserRestMonthTotal>& MonthTotals() const noexcept { return m_monthTotals; }
  [[nodiscard]] const std::vector<UserRestDayRun>& FoldedSuccessDays() const noexcept { return m_foldedSuccessDays; }
  // Bumped by every change, so that views can tell when what they built is out of date.
  [[nodiscard]] uint64_t Revision() const noexcept { return m_revision; }

  [[nodiscard]] static int64_t DayOf(int64_t _ticks) noexcept { return _ticks < 0 ? 0 : _ticks / TICKS_PER_DAY; }
  [[nodiscard]] static int32_t MonthOf(int64_t _ticks) noexcept;

  [[nodiscard]] nlohmann::ordered_json FileJson() const override;

 private:
  void ResetValues() override { ResetData(); }
  bool SaveValues() override { return Save(); }
  void OnSaved() override;
  [[nodiscard]] bool HoldsOwnValues(const nlohmann::json& _doc) const override;
  bool TakeJson(const nlohmann::json& _doc, std::string& _error);
  void AddFoldedSuccessDay(int64_t _day);

  uint32_t m_nextRestID = 1;
  std::vector<UserRestJournalEntry> m_entries;
  std::vector<UserRestMonthTotal> m_monthTotals;    // by month, ascending
  std::vector<UserRestDayRun> m_foldedSuccessDays;  // by day, ascending, never touching
  uint64_t m_revision = 0;
};

nlohmann::ordered_json ToJson(const UserRestJournalEntry& _entry);

}  // namespace game
