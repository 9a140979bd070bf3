#include "engine/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace engine {
namespace {

// Days from 0001-01-01 in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t _y, int _m, int _d) noexcept {
  _y -= _m <= 2 ? 1 : 0;
  const int64_t era = (_y >= 0 ? _y : _y - 399) / 400;
  const int64_t yoe = _y - era * 400;
  const int64_t doy = (153 * (_m + (_m > 2 ? -3 : 9)) + 2) / 5 + _d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t daysFrom0000_03_01 = era * 146097 + doe;
  // 0001-01-01 is 306 days after 0000-03-01.
  return daysFrom0000_03_01 - 306;
}

void CivilFromDays(int64_t _days, int& _y, int& _m, int& _d) noexcept {
  const int64_t z = _days + 306;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  _d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  _m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  _y = static_cast<int>(yoe + era * 400 + (_m <= 2 ? 1 : 0));
}

int DaysInMonth(int _y, int _m) noexcept {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (_y % 4 == 0 && _y % 100 != 0) || _y % 400 == 0;
  return _m == 2 && leap ? 29 : kDays[_m - 1];
}

}  // namespace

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
  LocalDateTime t{.year = local.tm_year + 1900, .month = local.tm_mon + 1, .day = local.tm_mday, .hour = local.tm_hour,
                  .minute = local.tm_min, .second = local.tm_sec, .millisecond = 0};
  return FromLocal(t) + ts.tv_nsec / 100;
}

std::optional<int64_t> WallClock::ParseLocal(std::string_view _text) noexcept {
  if (_text.size() != 19 || _text[4] != '-' || _text[7] != '-' || _text[10] != 'T' || _text[13] != ':' || _text[16] != ':') return std::nullopt;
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
  if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) || t.hour > 23 ||
      t.minute > 59 || t.second > 59)
    return std::nullopt;
  return FromLocal(t);
}

std::string WallClock::Format(int64_t _ticks) {
  const LocalDateTime t = ToLocal(_ticks);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

int64_t WallClock::NowTicks() const noexcept { return (m_virtual ? m_virtualTicks : RealLocalNowTicks()) + m_offsetTicks; }

void WallClock::SetVirtual(int64_t _startTicks) noexcept {
  m_virtual = true;
  m_virtualTicks = _startTicks;
  m_virtualFraction = 0.0;
}

void WallClock::AdvanceFrame(double _seconds) noexcept {
  if (!m_virtual) return;
  // Keep the remainder so that 60 frames of 1/60 s move the clock by exactly one second.
  m_virtualFraction += _seconds * static_cast<double>(TICKS_PER_SECOND);
  const double whole = std::floor(m_virtualFraction + 1e-6);
  m_virtualTicks += static_cast<int64_t>(whole);
  m_virtualFraction -= whole;
}

void WallClock::Move(double _seconds) noexcept {
  if (std::isnan(_seconds)) return;
  const double limit = MAX_OFFSET_SECONDS * static_cast<double>(TICKS_PER_SECOND);
  const double moved = std::clamp(static_cast<double>(m_offsetTicks) + _seconds * static_cast<double>(TICKS_PER_SECOND), -limit, limit);
  m_offsetTicks = static_cast<int64_t>(std::llround(moved));
}

}  // namespace engine
