/*
 * Turns the stored rest journal into the numbers and texts shown to the player.
 * ComputeJournalStats adds the folded month totals and the single entries into the same sums; the
 * entries also fill the per-day bars and yield the days with a success. Those days go to
 * ComputeStreaks, which merges them with the runs already folded. Nothing is kept between calls:
 * the result depends only on the journal, the time and the day count passed in.
 */
#include "game/journal/journal_stats.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/clock.h"

namespace game {

uint32_t JournalStats::SuccessPercent() const noexcept {
  if (restNum == 0) return 0;
  // Adding half the divisor rounds to the nearest percent: 2 of 3 gives (200 + 1) / 3 = 67. The
  // product is taken in 64 bits so that it cannot overflow.
  return static_cast<uint32_t>((static_cast<uint64_t>(successNum) * 100 + restNum / 2) / restNum);
}

JournalStreaks ComputeStreaks(std::vector<int64_t> _days, const std::vector<UserRestDayRun>& _foldedRuns, int64_t _today) {
  std::vector<UserRestDayRun> runs = _foldedRuns;
  runs.reserve(runs.size() + _days.size());
  for (const int64_t d : _days) runs.push_back({d, d});
  // The merge below compares each run only with the current one, so it needs them ordered by first
  // day.
  std::sort(runs.begin(), runs.end(), [](const auto& _a, const auto& _b) { return _a.firstDay < _b.firstDay; });
  JournalStreaks s;
  bool any = false;
  UserRestDayRun cur{};
  auto close = [&] {
    if (!any) return;
    s.best = std::max(s.best, static_cast<uint32_t>(cur.lastDay - cur.firstDay + 1));
  };
  for (const UserRestDayRun& r : runs) {
    // The + 1 joins neighbouring days as well as duplicates and overlaps: days 5, 5, 6, 8 become
    // the runs 5-6 and 8-8, so the best is 2.
    if (any && r.firstDay <= cur.lastDay + 1) {
      // A run may lie inside the current one, so the later end is kept.
      cur.lastDay = std::max(cur.lastDay, r.lastDay);
      continue;
    }
    close();
    cur = r;
    any = true;
  }
  // The loop closes a run only when the next begins; the last one is closed here.
  close();
  // `cur` is now the latest run. With today 100, a run ending on day 99 still counts, one ending
  // on 98 leaves 0.
  if (any && cur.lastDay >= _today - 1) s.current = static_cast<uint32_t>(cur.lastDay - cur.firstDay + 1);
  return s;
}

JournalStats ComputeJournalStats(const UserRestJournalData& _journal, int64_t _nowTicks, uint32_t _days) {
  JournalStats st;
  const int64_t today = UserRestJournalData::DayOf(_nowTicks);
  // At least one day, so the average never divides by zero.
  const uint32_t days = std::max<uint32_t>(_days, 1);
  st.bars.resize(days);
  const int64_t firstDay = today - static_cast<int64_t>(days) + 1;
  for (uint32_t i = 0; i < days; ++i) {
    st.bars[i].day = firstDay + i;
    st.bars[i].weekday = WeekdayOf(firstDay + i);
  }
  for (const UserRestMonthTotal& m : _journal.MonthTotals()) {
    st.restNum += m.restNum;
    st.successNum += m.successNum;
    st.countTime += m.countTime;
    st.stars += m.stars;
    st.exp += m.exp;
  }
  std::vector<int64_t> successDays;
  // Seconds are summed before they become minutes: two rests of 90 s make 3 minutes, not 2.
  std::vector<uint64_t> seconds(days, 0);
  const auto& entries = _journal.Entries();
  st.entryNum = static_cast<uint32_t>(entries.size());
  for (const UserRestJournalEntry& e : entries) {
    const int64_t day = UserRestJournalData::DayOf(e.beginTick);
    const bool success = e.outcome == RestOutcome::SUCCESS;
    st.restNum += 1;
    st.countTime += e.countTime;
    st.stars += e.stars;
    st.exp += e.exp;
    if (success) {
      st.successNum += 1;
      successDays.push_back(day);
    }
    if (day >= firstDay && day <= today) {
      const size_t i = static_cast<size_t>(day - firstDay);
      seconds[i] += e.countTime;
      st.bars[i].restNum += 1;
      if (success) st.bars[i].successNum += 1;
    }
  }
  uint64_t minutesSum = 0;
  for (uint32_t i = 0; i < days; ++i) {
    st.bars[i].minutes = static_cast<uint32_t>(std::min<uint64_t>(seconds[i] / 60, 0xFFFFFFFFu));
    minutesSum += st.bars[i].minutes;
    st.maxMinutes = std::max(st.maxMinutes, st.bars[i].minutes);
  }
  st.averageMinutes = static_cast<float>(static_cast<double>(minutesSum) / static_cast<double>(days));
  const JournalStreaks streaks = ComputeStreaks(std::move(successDays), _journal.FoldedSuccessDays(), today);
  st.currentStreak = streaks.current;
  st.bestStreak = streaks.best;
  return st;
}

const char* WeekdayName(uint32_t _weekday) noexcept {
  static constexpr const char* NAMES[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  return NAMES[_weekday % 7];
}

// Day 0, 0001-01-01 of the proleptic Gregorian calendar, was a Monday.
uint32_t WeekdayOf(int64_t _day) noexcept { return static_cast<uint32_t>(((_day % 7) + 7) % 7); }

std::string FormatDayDate(int64_t _ticks) {
  static constexpr const char* MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const engine::LocalDateTime t = engine::WallClock::ToLocal(std::max<int64_t>(_ticks, 0));
  // Months count from 1: January gives (1 + 11) % 12 = 0.
  return fmt::format("{} {} {}", WeekdayName(WeekdayOf(UserRestJournalData::DayOf(_ticks))), t.day, MONTHS[(t.month + 11) % 12]);
}

std::string FormatClockTime(int64_t _ticks) {
  const engine::LocalDateTime t = engine::WallClock::ToLocal(std::max<int64_t>(_ticks, 0));
  return fmt::format("{:02}:{:02}", t.hour, t.minute);
}

std::string FormatDuration(uint32_t _seconds) {
  const uint32_t minutes = _seconds / 60;
  if (minutes < 60) return fmt::format("{} min", minutes);
  return fmt::format("{} h {:02} min", minutes / 60, minutes % 60);
}

}  // namespace game
