/*
 * Connects the rest journal to the engine: component types for the layout files, two keys of the
 * state dump and a debug command that adds rests. The state providers are lambdas that run later
 * and look up the journal or the screen afresh on each call, answering null when it is absent. The
 * "journal" key computes its own statistics from the saved record, while "journalMenu" reports
 * what the open screen holds, so the two can be compared. The debug command checks all its
 * arguments before it adds the first entry.
 */
#include "game/journal/register_journal.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "game/journal/journal_list.h"
#include "game/journal/journal_menu.h"
#include "game/journal/journal_stats.h"
#include "game/save/game_data_utility.h"
#include "game/save/save_store.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_data.h"
#include "game/save/user_rest_journal_data.h"

namespace game {

namespace {

// The state dump shows this many of the newest entries.
constexpr size_t STATE_LAST_ENTRY_NUM = 5;
// One debug command adds at most this many rests.
constexpr uint32_t DEBUG_MAX_ADD_NUM = 20000;

// Accepts digits only, over the whole text. from_chars takes no sign or leading space for an
// unsigned value and reports overflow through `ec`; the check of `p` turns away trailing
// characters such as "30x".
std::optional<uint32_t> ParseWhole(const std::string& _text) {
  uint32_t v = 0;
  const char* end = _text.data() + _text.size();
  const auto [p, ec] = std::from_chars(_text.data(), end, v);
  if (ec != std::errc() || p != end || _text.empty()) return std::nullopt;
  return v;
}

// The begin tick and the outcome are written as text so that the dump can be read directly; the
// other values stay numbers.
nlohmann::json EntryJson(const UserRestJournalEntry& _e) {
  return {{"restID", _e.restID},
          {"begin", engine::WallClock::Format(_e.beginTick)},
          {"settingTime", _e.settingTime},
          {"countTime", _e.countTime},
          {"outcome", RestOutcomeName(_e.outcome)},
          {"stars", _e.stars},
          {"exp", _e.exp},
          {"animaID", _e.animaID},
          {"level", _e.level},
          {"useNuts", _e.useNuts}};
}

nlohmann::json BarMinutes(const JournalStats& _stats) {
  nlohmann::json bars = nlohmann::json::array();
  for (const JournalDayBar& b : _stats.bars) bars.push_back(b.minutes);
  return bars;
}

// The debug panel's rest: DATE ("YYYY-MM-DDTHH:MM:SS", local) MINUTES (chosen, or
// "chosen/counted") OUTCOME (success, woken, left, quit) [STARS [COUNT [EVERY_MINUTES]]]. COUNT
// rests, each EVERY_MINUTES (default: the chosen length) after the one before, by the anima
// shown at home; saved once.
bool DebugJournalAdd(const std::vector<std::string>& _args, std::string& _what) {
  UserRestJournalData* journal = GameDataUtility::GetUserRestJournalData();
  if (!journal) {
    _what = "no rest journal yet (run the boot first)";
    return false;
  }
  // The first three arguments are read without a size check because the command is registered with
  // minArgs = 3.
  const std::optional<int64_t> begin = engine::WallClock::ParseLocal(_args[0]);
  if (!begin) {
    _what = "'" + _args[0] + "' is not a local time YYYY-MM-DDTHH:MM:SS";
    return false;
  }
  // Without a slash `find` returns npos, and substr(0, npos) is the whole text, so "30" is chosen
  // 30 and counted 30. "30/12" splits into 30 and 12.
  const size_t slash = _args[1].find('/');
  const std::optional<uint32_t> chosen = ParseWhole(_args[1].substr(0, slash));
  const std::optional<uint32_t> counted = slash == std::string::npos ? chosen : ParseWhole(_args[1].substr(slash + 1));
  // The `||` chain tests both values for presence before reading them. The cap of 1440 minutes
  // also keeps the later products small: 1440 * 60 = 86400 seconds.
  if (!chosen || !counted || *chosen > 24 * 60 || *counted > *chosen) {
    _what = "the length is whole minutes up to 1440, as 30 or 30/12 (chosen/counted, counted not above chosen)";
    return false;
  }
  std::optional<RestOutcome> outcome;
  for (uint32_t i = 0; i < static_cast<uint32_t>(RestOutcome::MAX_NUM); ++i) {
    std::string name = RestOutcomeName(static_cast<RestOutcome>(i));
    // Shifts a capital to its small letter, which holds only while the outcome names consist of
    // the letters A to Z.
    for (char& c : name) c = static_cast<char>(c - 'A' + 'a');
    if (_args[2] == name) outcome = static_cast<RestOutcome>(i);
  }
  if (!outcome) {
    _what = "the outcome is success, woken, left or quit, not '" + _args[2] + "'";
    return false;
  }
  // A missing argument gets a default, while one that is present but malformed stays empty and is
  // refused below. EVERY_MINUTES may be 0, which makes all the rests begin at the same time.
  const std::optional<uint32_t> stars = _args.size() > 3 ? ParseWhole(_args[3]) : std::optional<uint32_t>(0);
  const std::optional<uint32_t> count = _args.size() > 4 ? ParseWhole(_args[4]) : std::optional<uint32_t>(1);
  const std::optional<uint32_t> every = _args.size() > 5 ? ParseWhole(_args[5]) : chosen;
  if (!stars || !count || !every || *count == 0 || *count > DEBUG_MAX_ADD_NUM) {
    _what = "STARS, COUNT (1 to 20000) and EVERY_MINUTES are whole numbers";
    return false;
  }
  if (*outcome != RestOutcome::SUCCESS && *stars != 0) {
    _what = "only a successful rest pays stars";
    return false;
  }
  // Both stay 0 when the user data, the box or the selected anima is not found; the rests are
  // added all the same.
  uint32_t animaID = 0;
  uint32_t level = 0;
  const UserData* user = GameDataUtility::GetUserData();
  UserAnimaBoxData* box = GameDataUtility::GetUserAnimaBoxData();
  if (const UserAnimaBoxDataInfo* info = user && box ? box->SearchData(user->GetSelectUserAnimaID()) : nullptr) {
    animaID = info->animaID;
    level = info->level;
  }
  for (uint32_t i = 0; i < *count; ++i) {
    // Rest number i begins i * EVERY_MINUTES after the first: with 30, the third (i = 2) begins
    // 3600 seconds later. The factors are widened to 64 bits before multiplying, as ticks soon
    // exceed 32. A success gets 100 exp per chosen minute, so 30 minutes give 3000; other outcomes
    // get 0.
    journal->AddEntry(
        {.beginTick = *begin + static_cast<int64_t>(i) * static_cast<int64_t>(*every) * 60 * engine::TICKS_PER_SECOND,
         .settingTime = *chosen * 60,
         .countTime = *counted * 60,
         .outcome = *outcome,
         .stars = *stars,
         .exp = *outcome == RestOutcome::SUCCESS ? *chosen * 100 : 0,
         .animaID = animaID,
         .level = level,
         .useNuts = false});
  }
  // Saving after the loop writes the journal once, however many rests were added.
  if (!SaveStore::SaveRecords({journal})) {
    _what = "the rest journal could not be saved";
    return false;
  }
  return true;
}

}  // namespace

// The strings are the names by which layouts refer to the types, fields and method, so renaming
// one here means changing the layouts too.
void RegisterJournalComponents(engine::ComponentRegistry& _r) {
  _r.Register<JournalMenu>("JournalMenu").Method("OnChangeRange", &JournalMenu::OnChangeRange);
  _r.Register<JournalList>("JournalList")
      .Field("m_rowHeight", &JournalList::m_rowHeight)
      .Field("m_spacing", &JournalList::m_spacing)
      .Field("m_padding", &JournalList::m_padding)
      .Field("m_decelerationRate", &JournalList::m_decelerationRate);
}

void RegisterJournalAutomation(engine::Engine& _engine) {
  // The provider keeps this pointer beyond the present call, so the engine must outlive it.
  engine::Engine* engine = &_engine;
  // The rest journal as the player's record holds it, seen from the clock's day.
  _engine.AddStateProvider("journal", [engine]() -> nlohmann::json {
    const UserRestJournalData* journal = GameDataUtility::GetUserRestJournalData();
    if (!journal) return nullptr;
    const int64_t now = engine->clock().NowTicks();
    // Totals and streaks do not depend on the range, so they are all taken from `week`; `month` is
    // computed only for its bars.
    const JournalStats week = ComputeJournalStats(*journal, now, JournalMenu::WEEK_DAYS);
    const JournalStats month = ComputeJournalStats(*journal, now, JournalMenu::MONTH_DAYS);
    nlohmann::json last = nlohmann::json::array();
    const auto& entries = journal->Entries();
    // Counts back from the end, newest first: with 7 entries it writes indices 6, 5, 4, 3 and 2.
    // The size check comes first, so an empty journal gives an empty array.
    for (size_t i = 0; i < entries.size() && i < STATE_LAST_ENTRY_NUM; ++i)
      last.push_back(EntryJson(entries[entries.size() - 1 - i]));
    nlohmann::json months = nlohmann::json::array();
    for (const UserRestMonthTotal& m : journal->MonthTotals()) {
      months.push_back({{"month", m.month},
                        {"restNum", m.restNum},
                        {"successNum", m.successNum},
                        {"countTime", m.countTime},
                        {"stars", m.stars}});
    }
    return {{"entryNum", week.entryNum},
            {"restNum", week.restNum},
            {"successNum", week.successNum},
            {"successPercent", week.SuccessPercent()},
            {"countTime", week.countTime},
            {"stars", week.stars},
            {"exp", week.exp},
            {"currentStreak", week.currentStreak},
            {"bestStreak", week.bestStreak},
            {"week", BarMinutes(week)},
            {"month", BarMinutes(month)},
            {"weekAverage", week.averageMinutes},
            {"foldedMonths", std::move(months)},
            {"last", std::move(last)}};
  });
  engine::World* world = &_engine.world();
  // The journal screen, while it is loaded (null otherwise): the range, the bars it draws, the
  // rows in view and the scroll.
  _engine.AddStateProvider("journalMenu", [world]() -> nlohmann::json {
    engine::GameObject* root = world->Find("Journal");
    const JournalMenu* menu = root ? root->GetComponent<JournalMenu>() : nullptr;
    if (!menu) return nullptr;
    nlohmann::json state = {
        {"range", menu->RangeDays()}, {"bars", BarMinutes(menu->Stats())}, {"average", menu->Stats().averageMinutes}};
    engine::GameObject* listObj = root->FindDescendant("RestList", true);
    // When the list is not found its four keys are left out, and the rest of the state is still
    // returned.
    if (const JournalList* list = listObj ? listObj->GetComponent<JournalList>() : nullptr) {
      state["rows"] = list->ShownRestIDs();
      state["rowObjects"] = list->RowCount();
      state["scroll"] = list->scroll();
      state["maxScroll"] = list->maxScroll();
    }
    return state;
  });
  _engine.AddScriptCommand("debug-journal-add", {.minArgs = 3, .maxArgs = 6, .run = DebugJournalAdd});
}

}  // namespace game
