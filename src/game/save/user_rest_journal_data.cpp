/*
 * Keeps a journal of finished rests, bounded by folding old entries into month totals and runs of
 * successful days. AddEntry gives an id, inserts by begin time and calls FoldOldest, which feeds
 * the totals and, through AddFoldedSuccessDay, the runs. TakeJson checks a whole document before
 * it replaces the state, then restores the same order and limits. All three lists must stay
 * ascending, because the insertions use binary search. Changes reach the file only through Save.
 */
#include "game/save/user_rest_journal_data.h"

#include <algorithm>
#include <limits>

#include "engine/clock.h"
#include "game/core/debug_utility.h"

namespace game {

// MAX_NUM and numbers outside the enum give an empty string. There is no default case, so a
// compiler can warn when a new outcome is not handled.
const char* RestOutcomeName(RestOutcome _outcome) noexcept {
  switch (_outcome) {
    case RestOutcome::SUCCESS:
      return "SUCCESS";
    case RestOutcome::WOKEN:
      return "WOKEN";
    case RestOutcome::LEFT:
      return "LEFT";
    case RestOutcome::QUIT:
      return "QUIT";
    case RestOutcome::MAX_NUM:
      break;
  }
  return "";
}

int32_t UserRestJournalData::MonthOf(int64_t _ticks) noexcept {
  const engine::LocalDateTime t = engine::WallClock::ToLocal(_ticks < 0 ? 0 : _ticks);
  // Year first makes number order the same as date order: 202612 comes before 202701, which the
  // sorted totals rely on.
  return t.year * 100 + t.month;
}

bool UserRestJournalData::Initialize() {
  if (!InitializeFile()) (void)Save();
  return true;
}

void UserRestJournalData::ResetData() {
  m_nextRestID = 1;
  m_entries.clear();
  m_monthTotals.clear();
  m_foldedSuccessDays.clear();
  // Raised rather than set back to 0, so a view that remembers an older number sees that its
  // content is stale.
  ++m_revision;
}

bool UserRestJournalData::Build() {
  const bool ok = BuildJson([this](const nlohmann::json& _json, std::string& _error) { return TakeJson(_json, _error); });
  if (ok) DebugUtility::Print("[UserRestJournalData] Build Done");
  // Raised after a failed read too, so views check again whatever the outcome.
  ++m_revision;
  return ok;
}

// Everything is read into locals first; the members are touched only once no check can fail, so a
// false return leaves the journal as it was.
bool UserRestJournalData::TakeJson(const nlohmann::json& _doc, std::string& _error) {
  uint32_t nextRestID = 1;
  if (!ReadMember(_doc, "nextRestID", nextRestID, _error)) return false;
  auto entries = ReadListEntries<UserRestJournalEntry>(
      _doc, _error, [](const nlohmann::json& _e, UserRestJournalEntry& _x, std::string& _why) {
        uint32_t outcome = 0;
        if (!(ReadMember(_e, "restID", _x.restID, _why) && ReadMember(_e, "beginTick", _x.beginTick, _why) &&
              ReadMember(_e, "settingTime", _x.settingTime, _why) && ReadMember(_e, "countTime", _x.countTime, _why) &&
              ReadMember(_e, "outcome", outcome, _why) && ReadMember(_e, "stars", _x.stars, _why) &&
              ReadMember(_e, "exp", _x.exp, _why) && ReadMember(_e, "animaID", _x.animaID, _why) &&
              ReadMember(_e, "level", _x.level, _why) && ReadMember(_e, "useNuts", _x.useNuts, _why))) {
          return false;
        }
        // Checked as a plain number before the cast, so that no entry holds a value outside the
        // named outcomes; 4, the value of MAX_NUM, is refused.
        if (outcome >= static_cast<uint32_t>(RestOutcome::MAX_NUM)) {
          _why = "\"outcome\" " + std::to_string(outcome) + " is no outcome (0 to 3)";
          return false;
        }
        if (_x.beginTick < 0) {
          _why = "\"beginTick\" is negative";
          return false;
        }
        _x.outcome = static_cast<RestOutcome>(outcome);
        return true;
      });
  if (!entries) return false;

  std::vector<UserRestMonthTotal> months;
  // The member is optional: without it there are no month totals, but one of another type fails
  // the whole read.
  if (_doc.contains("months")) {
    if (!_doc["months"].is_array()) {
      _error = "\"months\" is not an array";
      return false;
    }
    for (const nlohmann::json& m : _doc["months"]) {
      UserRestMonthTotal total;
      // Read as signed so that a negative number can be refused; cast straight to uint64_t, -1
      // would become an enormous total.
      int64_t countTime = 0, stars = 0, exp = 0;
      std::string why;
      if (!m.is_object() || !ReadMember(m, "month", total.month, why) || !ReadMember(m, "restNum", total.restNum, why) ||
          !ReadMember(m, "successNum", total.successNum, why) || !ReadMember(m, "countTime", countTime, why) ||
          !ReadMember(m, "stars", stars, why) || !ReadMember(m, "exp", exp, why) || countTime < 0 || stars < 0 || exp < 0) {
        // The reason is empty when the element is not an object or a sum is negative, as no
        // ReadMember failed then.
        _error = "a month of \"months\" is malformed" + (why.empty() ? std::string() : ": " + why);
        return false;
      }
      total.countTime = static_cast<uint64_t>(countTime);
      total.stars = static_cast<uint64_t>(stars);
      total.exp = static_cast<uint64_t>(exp);
      months.push_back(total);
    }
  }
  std::vector<UserRestDayRun> runs;
  if (_doc.contains("foldedDays")) {
    if (!_doc["foldedDays"].is_array()) {
      _error = "\"foldedDays\" is not an array";
      return false;
    }
    for (const nlohmann::json& r : _doc["foldedDays"]) {
      // The order matters: type and size are checked before the elements are read as numbers. A
      // run of one day, such as [5, 5], is valid.
      if (!r.is_array() || r.size() != 2 || !r[0].is_number_integer() || !r[1].is_number_integer() || r[0].get<int64_t>() < 0 ||
          r[1].get<int64_t>() < r[0].get<int64_t>()) {
        _error = "a run of \"foldedDays\" is not [first day, last day]";
        return false;
      }
      runs.push_back({r[0].get<int64_t>(), r[1].get<int64_t>()});
    }
  }
  m_entries = std::move(*entries);
  // FoldOldest takes from the front and AddEntry searches by begin time, so both need this order.
  // A stable sort keeps the file's order among equal ticks.
  std::stable_sort(m_entries.begin(), m_entries.end(),
                   [](const auto& _a, const auto& _b) { return _a.beginTick < _b.beginTick; });
  m_monthTotals = std::move(months);
  std::sort(m_monthTotals.begin(), m_monthTotals.end(), [](const auto& _a, const auto& _b) { return _a.month < _b.month; });
  m_foldedSuccessDays.clear();
  std::sort(runs.begin(), runs.end(), [](const auto& _a, const auto& _b) { return _a.firstDay < _b.firstDay; });
  // Runs written by hand may touch or overlap: they are merged.
  for (const UserRestDayRun& run : runs) {
    // Touching counts as overlapping: [5, 7] and [8, 9] become [5, 9]. The max keeps a longer run
    // whole when the next lies inside it, as [6, 7] does in [5, 9].
    if (!m_foldedSuccessDays.empty() && run.firstDay <= m_foldedSuccessDays.back().lastDay + 1) {
      m_foldedSuccessDays.back().lastDay = std::max(m_foldedSuccessDays.back().lastDay, run.lastDay);
    } else {
      m_foldedSuccessDays.push_back(run);
    }
  }
  // A next id at or below one already given would give two rests the same id.
  uint32_t highest = 0;
  for (const auto& e : m_entries) highest = std::max(highest, e.restID);
  // For example, a stored next id of 3 with a highest entry id of 7 gives 8.
  m_nextRestID = std::max(nextRestID, highest + 1);
  // A file written by hand with more entries than kept folds them now.
  FoldOldest();
  return true;
}

nlohmann::ordered_json ToJson(const UserRestJournalEntry& _entry) {
  nlohmann::ordered_json j;
  j["restID"] = _entry.restID;
  j["beginTick"] = _entry.beginTick;
  j["settingTime"] = _entry.settingTime;
  j["countTime"] = _entry.countTime;
  j["outcome"] = static_cast<uint32_t>(_entry.outcome);
  j["stars"] = _entry.stars;
  j["exp"] = _entry.exp;
  j["animaID"] = _entry.animaID;
  j["level"] = _entry.level;
  j["useNuts"] = _entry.useNuts;
  return j;
}

nlohmann::ordered_json UserRestJournalData::FileJson() const {
  nlohmann::ordered_json doc;
  doc["nextRestID"] = m_nextRestID;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& e : m_entries) list.push_back(ToJson(e));
  doc["list"] = std::move(list);
  nlohmann::ordered_json months = nlohmann::ordered_json::array();
  for (const auto& m : m_monthTotals) {
    nlohmann::ordered_json j;
    j["month"] = m.month;
    j["restNum"] = m.restNum;
    j["successNum"] = m.successNum;
    j["countTime"] = m.countTime;
    j["stars"] = m.stars;
    j["exp"] = m.exp;
    months.push_back(std::move(j));
  }
  doc["months"] = std::move(months);
  nlohmann::ordered_json runs = nlohmann::ordered_json::array();
  // Each run becomes a two-element array, the form TakeJson requires.
  for (const auto& r : m_foldedSuccessDays) runs.push_back({r.firstDay, r.lastDay});
  doc["foldedDays"] = std::move(runs);
  return doc;
}

bool UserRestJournalData::Save() { return SaveFile(); }

void UserRestJournalData::OnSaved() { DebugUtility::Print("[UserRestJournalData] Save Done"); }

bool UserRestJournalData::HoldsOwnValues(const nlohmann::json& _doc) const {
  // Both conditions must hold: the id counter and a list described by "restID".
  return HoldsAnyMember(_doc, {"nextRestID"}) && HoldsListOf(_doc, "restID");
}

uint32_t UserRestJournalData::AddEntry(UserRestJournalEntry _entry) {
  _entry.restID = m_nextRestID;
  if (m_nextRestID < std::numeric_limits<uint32_t>::max()) ++m_nextRestID;
  // TakeJson refuses a negative begin tick, so storing one would make the whole file unreadable at
  // the next load.
  if (_entry.beginTick < 0) _entry.beginTick = 0;
  // Kept in the order the rests began (and among rests that began at the same tick, the order
  // they ended), so that a rest written after a clock was moved back takes its place by date.
  const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), _entry.beginTick,
                                   [](int64_t _tick, const UserRestJournalEntry& _e) { return _tick < _e.beginTick; });
  m_entries.insert(at, _entry);
  // When the journal is full and the new rest has the earliest date, it is itself folded at once.
  // The id is returned from the local copy, so it stays valid.
  FoldOldest();
  ++m_revision;
  return _entry.restID;
}

// Keeps the runs ascending with at least one free day between neighbours. A day already covered
// changes nothing, so several successes on one day count once.
void UserRestJournalData::AddFoldedSuccessDay(int64_t _day) {
  auto& runs = m_foldedSuccessDays;
  // The first run that ends at or after the day before this one.
  auto it =
      std::lower_bound(runs.begin(), runs.end(), _day - 1, [](const UserRestDayRun& _r, int64_t _d) { return _r.lastDay < _d; });
  // With runs [3, 4] and [6, 8], day 5 finds [3, 4], extends it to [3, 5], then joins the next run
  // to give [3, 8].
  if (it != runs.end() && it->firstDay <= _day + 1) {
    if (_day >= it->firstDay && _day <= it->lastDay) return;
    if (_day == it->lastDay + 1) {
      it->lastDay = _day;
      auto next = it + 1;
      if (next != runs.end() && next->firstDay == _day + 1) {
        it->lastDay = next->lastDay;
        runs.erase(next);
      }
      return;
    }
    // No check of the run before is needed: had it ended on the previous day, the search would
    // have found it instead.
    if (_day == it->firstDay - 1) {
      it->firstDay = _day;
      return;
    }
  }
  // Runs before this position end before the previous day and the one at it starts after the next
  // day, so a separate run fits here in order.
  runs.insert(it, UserRestDayRun{_day, _day});
}

void UserRestJournalData::FoldOldest(size_t _keep) {
  if (m_entries.size() <= _keep) return;
  // With 10002 entries and a limit of 10000, the first 2 are folded.
  const size_t fold = m_entries.size() - _keep;
  for (size_t i = 0; i < fold; ++i) {
    const UserRestJournalEntry& e = m_entries[i];
    const int32_t month = MonthOf(e.beginTick);
    auto it = std::lower_bound(m_monthTotals.begin(), m_monthTotals.end(), month,
                               [](const UserRestMonthTotal& _m, int32_t _v) { return _m.month < _v; });
    // The search gives the place where a missing month belongs, so inserting there keeps the
    // totals ascending.
    if (it == m_monthTotals.end() || it->month != month) it = m_monthTotals.insert(it, UserRestMonthTotal{.month = month});
    it->restNum += 1;
    it->countTime += e.countTime;
    it->stars += e.stars;
    it->exp += e.exp;
    if (e.outcome == RestOutcome::SUCCESS) {
      it->successNum += 1;
      AddFoldedSuccessDay(DayOf(e.beginTick));
    }
  }
  // Removed in one step after the loop, so the indexes stay valid and the remaining entries are
  // shifted once.
  m_entries.erase(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(fold));
  ++m_revision;
}

}  // namespace game
