// What the journal shows of the player's habit, computed from the rest journal: totals, streaks
// of days with a successful rest, and minutes rested per day over the last days.
//
// Days are local calendar days, and a rest counts for the day it began. A clock moved back can
// leave rests that began "after" today: they count in the totals and streaks but fall in no bar
// (the bars run from the oldest shown day to today, never past it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/save/user_rest_journal_data.h"

namespace game {

struct JournalDayBar {
  int64_t day = 0;       // local day number since 0001-01-01
  uint32_t weekday = 0;  // 0 Monday to 6 Sunday
  uint32_t minutes = 0;  // whole minutes counted down that day, every outcome
  uint32_t restNum = 0;
  uint32_t successNum = 0;
};

struct JournalStats {
  uint32_t entryNum = 0;  // entries kept one by one
  uint32_t restNum = 0;   // every rest, folded ones included
  uint32_t successNum = 0;
  uint64_t countTime = 0;  // seconds rested
  uint64_t stars = 0;
  uint64_t exp = 0;
  uint32_t currentStreak = 0;
  uint32_t bestStreak = 0;
  std::vector<JournalDayBar> bars;  // oldest first, today last
  float averageMinutes = 0.0f;      // over the shown days, days without a rest included
  uint32_t maxMinutes = 0;          // the highest bar

  // The successful share in whole percent (0 without rests).
  [[nodiscard]] uint32_t SuccessPercent() const noexcept;
};

// `_days` bars ending with the day of `_nowTicks`.
[[nodiscard]] JournalStats ComputeJournalStats(const UserRestJournalData& _journal, int64_t _nowTicks, uint32_t _days);

// Streaks over days that each held a successful rest: the longest run, and the run that ends
// today or yesterday (a day not over yet does not break it), or at a later day when the clock
// was moved back. `_days` need not be sorted or unique.
struct JournalStreaks {
  uint32_t current = 0;
  uint32_t best = 0;
};
[[nodiscard]] JournalStreaks ComputeStreaks(std::vector<int64_t> _days, const std::vector<UserRestDayRun>& _foldedRuns,
                                            int64_t _today);

// Texts of the journal: "Mon", "Mon 21 Dec", "07:05", "30 min" / "1 h 05 min".
[[nodiscard]] const char* WeekdayName(uint32_t _weekday) noexcept;
[[nodiscard]] uint32_t WeekdayOf(int64_t _day) noexcept;
[[nodiscard]] std::string FormatDayDate(int64_t _ticks);
[[nodiscard]] std::string FormatClockTime(int64_t _ticks);
[[nodiscard]] std::string FormatDuration(uint32_t _seconds);

}  // namespace game
