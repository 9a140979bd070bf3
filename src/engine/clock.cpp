/*
 * Converts between calendar dates and 100 ns ticks, and keeps a clock that is either the system's
 * local time or a virtual count. NowTicks adds one offset to whichever base is in use; Move
 * changes only that offset, and AdvanceFrame only the virtual base. Dates go through whole days
 * since 0001-01-01, using the chrono calendar for month lengths and leap years.
 */
#include "engine/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace engine {
namespace {

namespace chrono = std::chrono;

// Ticks count from 0001-01-01 00:00 in the proleptic Gregorian calendar.
constexpr chrono::sys_days TICKS_EPOCH = chrono::year{1} / chrono::January / 1;

int64_t DaysFromCivil(int _y, int _m, int _d) noexcept {
  const chrono::year_month_day date{chrono::year{_y}, chrono::month{static_cast<unsigned>(_m)},
                                    chrono::day{static_cast<unsigned>(_d)}};
  return (chrono::sys_days{date} - TICKS_EPOCH).count();
}

void CivilFromDays(int64_t _days, int& _y, int& _m, int& _d) noexcept {
  const chrono::year_month_day date{TICKS_EPOCH + chrono::days{_days}};
  _y = static_cast<int>(date.year());
  _m = static_cast<int>(static_cast<unsigned>(date.month()));
  _d = static_cast<int>(static_cast<unsigned>(date.day()));
}

// The lower bounds come first because the casts to unsigned would turn a negative number into a
// large one. Leap years count: 2024-02-29 passes, 2023-02-29 does not.
bool IsValidDate(int _y, int _m, int _d) noexcept {
  return _m >= 1 && _d >= 1 &&
         chrono::year_month_day{chrono::year{_y}, chrono::month{static_cast<unsigned>(_m)},
                                chrono::day{static_cast<unsigned>(_d)}}
             .ok();
}

}  // namespace

// Does not validate: a day past the month's end runs on into the next, so 2023-02-30 counts as
// 2023-03-02. ParseLocal checks the date before it calls this.
int64_t WallClock::FromLocal(const LocalDateTime& _t) noexcept {
  const int64_t days = DaysFromCivil(_t.year, _t.month, _t.day);
  const int64_t seconds = days * 86400 + _t.hour * 3600 + _t.minute * 60 + _t.second;
  return seconds * TICKS_PER_SECOND + static_cast<int64_t>(_t.millisecond) * TICKS_PER_MILLISECOND;
}

LocalDateTime WallClock::ToLocal(int64_t _ticks) noexcept {
  LocalDateTime t;
  const int64_t totalMs = _ticks / TICKS_PER_MILLISECOND;
  int64_t days = totalMs / 86'400'000;
  int64_t msOfDay = totalMs % 86'400'000;
  // Division truncates towards zero, so a moment before year 1 leaves a negative remainder. For -1
  // ms, day 0 and -1 become day -1 and 86,399,999, which is 23:59:59.999 of the day before.
  if (msOfDay < 0) {
    msOfDay += 86'400'000;
    --days;
  }
  CivilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(msOfDay / 3'600'000);
  t.minute = static_cast<int>(msOfDay / 60'000 % 60);
  t.second = static_cast<int>(msOfDay / 1000 % 60);
  t.millisecond = static_cast<int>(msOfDay % 1000);
  return t;
}

int64_t WallClock::RealLocalNowTicks() noexcept {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  const time_t secs = ts.tv_sec;
  localtime_r(&secs, &local);
  LocalDateTime t{.year = local.tm_year + 1900,
                  .month = local.tm_mon + 1,
                  .day = local.tm_mday,
                  .hour = local.tm_hour,
                  .minute = local.tm_min,
                  .second = local.tm_sec,
                  .millisecond = 0};
  // The part below a second is added here in full ticks, which is why `millisecond` is 0 above;
  // setting both would count it twice.
  return FromLocal(t) + ts.tv_nsec / 100;
}

std::optional<int64_t> WallClock::ParseLocal(std::string_view _text) noexcept {
  // The length test must stay first, as it keeps the fixed positions read after it inside the
  // text.
  if (_text.size() != 19 || _text[4] != '-' || _text[7] != '-' || _text[10] != 'T' || _text[13] != ':' || _text[16] != ':')
    return std::nullopt;
  auto num = [&](size_t _at, size_t _len, int& _out) {
    int v = 0;
    for (size_t i = _at; i < _at + _len; ++i) {
      if (_text[i] < '0' || _text[i] > '9') return false;
      v = v * 10 + (_text[i] - '0');
    }
    _out = v;
    return true;
  };
  LocalDateTime t;
  if (!num(0, 4, t.year) || !num(5, 2, t.month) || !num(8, 2, t.day) || !num(11, 2, t.hour) || !num(14, 2, t.minute) ||
      !num(17, 2, t.second))
    return std::nullopt;
  // Only upper bounds for the time, since `num` takes digits alone and cannot give a negative.
  // 24:00:00 and a leap second's :60 are refused.
  if (t.year < 1 || t.month < 1 || t.month > 12 || !IsValidDate(t.year, t.month, t.day) || t.hour > 23 || t.minute > 59 ||
      t.second > 59)
    return std::nullopt;
  return FromLocal(t);
}

// Drops everything below a second. From year 10000 on the text has 20 characters, which ParseLocal
// does not accept.
std::string WallClock::Format(int64_t _ticks) {
  const LocalDateTime t = ToLocal(_ticks);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

int64_t WallClock::NowTicks() const noexcept { return (m_virtual ? m_virtualTicks : RealLocalNowTicks()) + m_offsetTicks; }

// Leaves the offset alone, so an earlier Move still counts on top of `_startTicks`.
void WallClock::SetVirtual(int64_t _startTicks) noexcept {
  m_virtual = true;
  m_virtualTicks = _startTicks;
  m_virtualFraction = 0.0;
}

void WallClock::AdvanceFrame(double _seconds) noexcept {
  if (!m_virtual) return;
  // Keep the remainder so that 60 frames of 1/60 s move the clock by exactly one second.
  m_virtualFraction += _seconds * static_cast<double>(TICKS_PER_SECOND);
  // A frame of 1/60 s is 166,666.67 ticks, so three frames add 166,666, 166,667 and 166,667,
  // together 500,000. The small addend lets a sum that rounding left just under a whole tick count
  // as whole; the remainder may then be slightly negative and is carried on.
  const double whole = std::floor(m_virtualFraction + 1e-6);
  m_virtualTicks += static_cast<int64_t>(whole);
  m_virtualFraction -= whole;
}

void WallClock::Move(double _seconds) noexcept {
  // NaN would pass through the clamp, and rounding it to an integer has no defined result.
  if (std::isnan(_seconds)) return;
  const double limit = MAX_OFFSET_SECONDS * static_cast<double>(TICKS_PER_SECOND);
  // Clamps the total offset, not the single step, and does so in double, where infinity is
  // harmless. The limit is about 3.16e18 ticks, well inside the 9.22e18 of an int64_t.
  const double moved =
      std::clamp(static_cast<double>(m_offsetTicks) + _seconds * static_cast<double>(TICKS_PER_SECOND), -limit, limit);
  m_offsetTicks = static_cast<int64_t>(std::llround(moved));
}

}  // namespace engine
