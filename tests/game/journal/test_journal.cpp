// The rest journal: its record (order, ids, the fold, the file and its damage) and what the
// journal screen computes from it (days, streaks, bars, texts).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/files.h"
#include "engine/log.h"
#include "game/core/game_context.h"
#include "game/journal/journal_stats.h"
#include "game/save/game_data_utility.h"
#include "game/save/save_transfer.h"
#include "game/save/user_rest_journal_data.h"
#include "save_fixture.h"
#include "support/zip_writer.h"

namespace {

using game::RestOutcome;
using game::UserRestJournalData;
using game::UserRestJournalEntry;

int64_t At(const char* _local) { return *engine::WallClock::ParseLocal(_local); }
int64_t DayAt(const char* _local) { return UserRestJournalData::DayOf(At(_local)); }

UserRestJournalEntry Rest(const char* _begin, uint32_t _minutes, RestOutcome _outcome = RestOutcome::SUCCESS,
                          uint32_t _stars = 0) {
  return {.beginTick = At(_begin),
          .settingTime = _minutes * 60,
          .countTime = _outcome == RestOutcome::SUCCESS ? _minutes * 60 : _minutes * 30,
          .outcome = _outcome,
          .stars = _stars,
          .exp = _minutes * 100,
          .animaID = 30,
          .level = 4};
}

using JournalRecordTest = SaveFolderTest;

// Entries stand in the order the rests began, each with an id of its own, whatever order they
// were written in.
TEST_F(JournalRecordTest, EntriesByBeginWithIdsOfTheirOwn) {
  UserRestJournalData journal;
  journal.Initialize();
  EXPECT_EQ(journal.AddEntry(Rest("2026-01-04T10:00:00", 10)), 1u);
  EXPECT_EQ(journal.AddEntry(Rest("2026-01-02T10:00:00", 10)), 2u);
  EXPECT_EQ(journal.AddEntry(Rest("2026-01-04T10:00:00", 20)), 3u);  // the same moment after a clock moved back
  EXPECT_EQ(journal.AddEntry(Rest("2026-01-03T10:00:00", 10)), 4u);
  std::vector<uint32_t> ids;
  for (const auto& e : journal.Entries()) ids.push_back(e.restID);
  EXPECT_EQ(ids, (std::vector<uint32_t>{2, 4, 1, 3}));
}

// The fold keeps every total: folded rests go to their month, their successful days to runs.
TEST_F(JournalRecordTest, TheFoldKeepsTotalsPerMonthAndTheSuccessfulDays) {
  UserRestJournalData journal;
  journal.Initialize();
  journal.AddEntry(Rest("2025-11-29T07:00:00", 10, RestOutcome::SUCCESS, 10));
  journal.AddEntry(Rest("2025-11-30T23:59:59", 20, RestOutcome::SUCCESS, 20));
  journal.AddEntry(Rest("2025-12-01T00:00:00", 30, RestOutcome::WOKEN));
  journal.AddEntry(Rest("2025-12-02T07:00:00", 40, RestOutcome::SUCCESS, 40));
  journal.AddEntry(Rest("2025-12-03T07:00:00", 50, RestOutcome::SUCCESS, 50));
  const game::JournalStats before = game::ComputeJournalStats(journal, At("2025-12-03T12:00:00"), 7);
  journal.FoldOldest(1);
  ASSERT_EQ(journal.Entries().size(), 1u);
  EXPECT_EQ(journal.Entries()[0].countTime, 50u * 60);
  ASSERT_EQ(journal.MonthTotals().size(), 2u);
  EXPECT_EQ(journal.MonthTotals()[0].month, 202511);
  EXPECT_EQ(journal.MonthTotals()[0].restNum, 2u);
  EXPECT_EQ(journal.MonthTotals()[0].stars, 30u);
  EXPECT_EQ(journal.MonthTotals()[1].month, 202512);
  EXPECT_EQ(journal.MonthTotals()[1].restNum, 2u);
  EXPECT_EQ(journal.MonthTotals()[1].successNum, 1u);
  EXPECT_EQ(journal.MonthTotals()[1].countTime, 15u * 60 + 40u * 60);
  ASSERT_EQ(journal.FoldedSuccessDays().size(), 2u);  // 29-30 Nov, then 2 Dec
  EXPECT_EQ(journal.FoldedSuccessDays()[0].firstDay, DayAt("2025-11-29T00:00:00"));
  EXPECT_EQ(journal.FoldedSuccessDays()[0].lastDay, DayAt("2025-11-30T00:00:00"));
  const game::JournalStats after = game::ComputeJournalStats(journal, At("2025-12-03T12:00:00"), 7);
  EXPECT_EQ(after.restNum, before.restNum);
  EXPECT_EQ(after.successNum, before.successNum);
  EXPECT_EQ(after.countTime, before.countTime);
  EXPECT_EQ(after.stars, before.stars);
  EXPECT_EQ(after.exp, before.exp);
  EXPECT_EQ(after.currentStreak, 2u);  // 2 and 3 December, one folded, one kept
  EXPECT_EQ(after.bestStreak, before.bestStreak);
  EXPECT_EQ(after.entryNum, 1u);
}

// What is saved is what is read: entries, month totals, folded days and the next id.
TEST_F(JournalRecordTest, TheFileReadsBackWhole) {
  {
    UserRestJournalData journal;
    journal.Initialize();
    journal.AddEntry(Rest("2025-11-29T07:00:00", 10, RestOutcome::SUCCESS, 10));
    journal.AddEntry(Rest("2025-12-01T07:00:00", 20, RestOutcome::LEFT));
    journal.AddEntry(Rest("2025-12-02T07:00:00", 30, RestOutcome::QUIT));
    journal.FoldOldest(2);
    ASSERT_TRUE(journal.Save());
  }
  UserRestJournalData again;
  again.Initialize();
  ASSERT_TRUE(again.Build());
  ASSERT_EQ(again.Entries().size(), 2u);
  EXPECT_EQ(again.Entries()[0].outcome, RestOutcome::LEFT);
  EXPECT_EQ(again.Entries()[1].outcome, RestOutcome::QUIT);
  EXPECT_EQ(again.Entries()[1].restID, 3u);
  EXPECT_EQ(again.Entries()[1].exp, 3000u);
  EXPECT_EQ(again.Entries()[1].animaID, 30u);
  ASSERT_EQ(again.MonthTotals().size(), 1u);
  EXPECT_EQ(again.MonthTotals()[0].stars, 10u);
  ASSERT_EQ(again.FoldedSuccessDays().size(), 1u);
  EXPECT_EQ(again.AddEntry(Rest("2025-12-03T07:00:00", 10)), 4u);
}

// A file that does not hold a sound journal is refused whole, naming what is wrong.
TEST_F(JournalRecordTest, MalformedFilesAreRefused) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"nextRestID":2,"list":[{"restID":1,"beginTick":5,"outcome":9}]})", "outcome"},
      {R"({"nextRestID":2,"list":[{"restID":1,"beginTick":-5}]})", "beginTick"},
      {R"({"nextRestID":2,"list":[{"restID":1,"stars":"many"}]})", "stars"},
      {R"({"nextRestID":2,"list":[],"months":{}})", "months"},
      {R"({"nextRestID":2,"list":[],"foldedDays":[[5,3]]})", "foldedDays"},
      {R"({"nextRestID":2,"list":[{"restID":1,"beginTick)", "JSON"},
  };
  for (const auto& [text, part] : cases) {
    const game::ScopedGameContext fresh;  // each case starts from an empty store
    std::string error;
    ASSERT_TRUE(game::SaveStore::Setup(NAPPET_BUILD_DATA_DIR, save.path(), &error)) << error;
    save.Write("Save/j_user_rest_journal_data.bin", text);
    engine::ScopedLogCapture log;
    UserRestJournalData journal;
    journal.Initialize();
    EXPECT_FALSE(journal.Build()) << text;
    EXPECT_TRUE(journal.IsDamaged()) << text;
    EXPECT_TRUE(journal.Entries().empty());
    EXPECT_NE(journal.GetLastError().find(part), std::string::npos) << journal.GetLastError();
    (void)engine::RemoveFile(save.path() + "/Save/j_user_rest_journal_data.bin.damaged");
  }
}

// At boot a damaged journal is kept aside and a new one starts: the player is asked nothing.
TEST_F(JournalRecordTest, ADamagedJournalAtBootStartsAnewWithoutAQuestion) {
  save.Write("Save/j_user_rest_journal_data.bin", "{\"nextRestID\":3,\"list\":[{\"restID\"");
  engine::ScopedLogCapture log;
  EXPECT_TRUE(game::GameDataUtility::CreateGDDInstance());
  EXPECT_TRUE(game::SaveStore::Damaged().empty());
  UserRestJournalData* journal = game::GameDataUtility::GetUserRestJournalData();
  ASSERT_NE(journal, nullptr);
  EXPECT_FALSE(journal->IsDamaged());
  EXPECT_TRUE(journal->Entries().empty());
  EXPECT_EQ(save.Read("Save/j_user_rest_journal_data.bin.damaged"), "{\"nextRestID\":3,\"list\":[{\"restID\"");
  EXPECT_EQ(journal->AddEntry(Rest("2026-01-05T07:00:00", 10)), 1u);
  EXPECT_TRUE(log.Contains("a new journal starts")) << log.text();
}

// The journal travels with the other records in an export, and an import whose journal does not
// read is refused before anything changes.
TEST_F(JournalRecordTest, ExportAndImportCarryTheJournal) {
  {
    UserRestJournalData journal;
    journal.Initialize();
    journal.AddEntry(Rest("2026-01-04T07:00:00", 25, RestOutcome::SUCCESS, 27));
    ASSERT_TRUE(journal.Save());
  }
  testing_support::TempDir work;
  const std::string file = work.path() + "/progress.zip";
  const auto exported = game::SaveTransfer(NAPPET_BUILD_DATA_DIR, save.path(), "1.1.0").Export(file);
  ASSERT_TRUE(exported.ok) << exported.message;
  EXPECT_NE(std::find(exported.files.begin(), exported.files.end(), "j_user_rest_journal_data.bin"), exported.files.end());

  testing_support::TempDir other;
  const auto imported = game::SaveTransfer(NAPPET_BUILD_DATA_DIR, other.path(), "1.1.0").Import(file);
  ASSERT_TRUE(imported.ok) << imported.message;
  EXPECT_EQ(other.Read("Save/j_user_rest_journal_data.bin"), save.Read("Save/j_user_rest_journal_data.bin"));

  // The same archive made by hand with a journal cut short.
  const std::string bad = "{\"nextRestID\":2,\"list\":[{\"restID\"";
  nlohmann::json manifest = {
      {"format", "nappet-saves"},
      {"formatVersion", 1},
      {"gameVersion", "1.1.0"},
      {"files",
       {{{"name", "j_user_rest_journal_data.bin"}, {"size", bad.size()}, {"sha256", game::SaveTransfer::Sha256Hex(bad)}}}}};
  std::map<std::string, std::string> entries = {{"Save/j_user_rest_journal_data.bin", bad}, {"manifest.json", manifest.dump()}};
  entries["manifest.sha256"] = game::SaveTransfer::Sha256Hex(entries["manifest.json"]) + "\n";
  const std::string badFile = work.path() + "/bad.zip";
  std::string error;
  ASSERT_TRUE(testing_support::WriteZip(badFile, entries, &error)) << error;
  const std::string before = other.Read("Save/j_user_rest_journal_data.bin");
  const auto refused = game::SaveTransfer(NAPPET_BUILD_DATA_DIR, other.path(), "1.1.0").Import(badFile);
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.message.find("j_user_rest_journal_data.bin"), std::string::npos) << refused.message;
  EXPECT_EQ(other.Read("Save/j_user_rest_journal_data.bin"), before);
}

TEST(JournalStreaks, RunsOfDaysWithASuccessfulRest) {
  const int64_t today = 1000;
  struct Case {
    const char* what;
    std::vector<int64_t> days;
    std::vector<game::UserRestDayRun> folded;
    uint32_t current, best;
  };
  const std::vector<Case> cases = {
      {"none", {}, {}, 0, 0},
      {"today", {1000}, {}, 1, 1},
      {"yesterday still runs", {998, 999}, {}, 2, 2},
      {"two days ago is broken", {997, 998}, {}, 0, 2},
      {"several a day count once", {999, 999, 1000, 1000}, {}, 2, 2},
      {"a gap splits", {990, 991, 992, 995, 1000}, {}, 1, 3},
      {"folded runs join the kept days", {1000}, {{995, 999}}, 6, 6},
      {"overlapping folded runs", {996}, {{990, 997}}, 0, 8},
      {"a later day after the clock went back", {1000, 1001, 1002}, {}, 3, 3},
  };
  for (const Case& c : cases) {
    const game::JournalStreaks s = game::ComputeStreaks(c.days, c.folded, today);
    EXPECT_EQ(s.current, c.current) << c.what;
    EXPECT_EQ(s.best, c.best) << c.what;
  }
}

// A rest counts for the local day it began, and a rest "ahead" of the clock falls in no bar.
TEST_F(JournalRecordTest, BarsByTheDayARestBegan) {
  UserRestJournalData journal;
  journal.Initialize();
  journal.AddEntry(Rest("2026-01-03T23:59:59", 30));                      // Saturday, over midnight
  journal.AddEntry(Rest("2026-01-04T00:00:00", 10, RestOutcome::WOKEN));  // Sunday, 5 counted
  journal.AddEntry(Rest("2025-12-29T08:00:00", 45));                      // Monday, out of the week
  journal.AddEntry(Rest("2026-01-06T08:00:00", 20));                      // ahead of the clock
  const game::JournalStats st = game::ComputeJournalStats(journal, At("2026-01-05T10:00:00"), 7);
  ASSERT_EQ(st.bars.size(), 7u);
  std::vector<uint32_t> minutes;
  for (const auto& b : st.bars) minutes.push_back(b.minutes);
  EXPECT_EQ(minutes, (std::vector<uint32_t>{0, 0, 0, 0, 30, 5, 0}));
  EXPECT_EQ(st.bars[0].weekday, 1u);  // Tuesday
  EXPECT_EQ(st.bars[6].weekday, 0u);  // Monday, today
  EXPECT_EQ(st.bars[4].successNum, 1u);
  EXPECT_EQ(st.bars[5].successNum, 0u);
  EXPECT_FLOAT_EQ(st.averageMinutes, 5.0f);
  EXPECT_EQ(st.maxMinutes, 30u);
  EXPECT_EQ(st.restNum, 4u);
  EXPECT_EQ(st.SuccessPercent(), 75u);
  // Saturday's run does not reach yesterday; the rest ahead of the clock is a run of its own.
  EXPECT_EQ(st.currentStreak, 1u);
  EXPECT_EQ(st.bestStreak, 1u);
  EXPECT_EQ(game::ComputeJournalStats(journal, At("2026-01-05T10:00:00"), 30).bars.size(), 30u);
}

TEST(JournalTexts, DatesTimesAndLengths) {
  EXPECT_EQ(game::FormatDayDate(At("2026-01-05T06:40:00")), "Mon 5 Jan");
  EXPECT_EQ(game::FormatDayDate(At("2025-12-31T23:59:59")), "Wed 31 Dec");
  EXPECT_EQ(game::FormatDayDate(At("2024-02-29T12:00:00")), "Thu 29 Feb");
  EXPECT_EQ(game::FormatClockTime(At("2026-01-05T06:04:59")), "06:04");
  const std::vector<std::pair<uint32_t, std::string>> lengths = {
      {0, "0 min"},         {59, "0 min"},        {300, "5 min"},        {3599, "59 min"},
      {3600, "1 h 00 min"}, {5400, "1 h 30 min"}, {86400, "24 h 00 min"}};
  for (const auto& [seconds, text] : lengths) EXPECT_EQ(game::FormatDuration(seconds), text) << seconds;
  EXPECT_STREQ(game::WeekdayName(game::WeekdayOf(0)), "Mon");  // 1 January of the year 1
}

}  // namespace
