// The local wall clock as 64-bit ticks of 100 ns since 0001-01-01 00:00 (local time).
// Real on the desktop; virtual in headless runs, where it starts at the real local time (or a
// given moment) and moves by the frame time each frame. `Move` shifts either kind, so tests
// and scripts can jump forward or back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

inline constexpr int64_t TICKS_PER_SECOND = 10'000'000;
inline constexpr int64_t TICKS_PER_MILLISECOND = 10'000;

struct LocalDateTime {
  int year = 1;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

class WallClock {
 public:
  [[nodiscard]] int64_t NowTicks() const noexcept;
  [[nodiscard]] LocalDateTime Now() const noexcept { return ToLocal(NowTicks()); }

  void SetVirtual(int64_t _startTicks) noexcept;
  // Moves a virtual clock by the frame time (no effect on a real clock).
  void AdvanceFrame(double _seconds) noexcept;
  // Moves the clock by some seconds (may be negative), real or virtual.
  // Saturates: the offset stays within +-MAX_OFFSET_SECONDS, so no move (1e300, infinity, NaN
  // counts as none) overflows the tick arithmetic.
  void Move(double _seconds) noexcept;
  // The year 1 to the year 10000 and back: every clock a start option or a script can set.
  static constexpr double MAX_OFFSET_SECONDS = 10000.0 * 365.25 * 86400.0;
  // What one script command may move the clock by.
  static constexpr double MAX_SCRIPT_MOVE_SECONDS = 100.0 * 365.25 * 86400.0;

  [[nodiscard]] static int64_t RealLocalNowTicks() noexcept;
  [[nodiscard]] static int64_t FromLocal(const LocalDateTime& _t) noexcept;
  [[nodiscard]] static LocalDateTime ToLocal(int64_t _ticks) noexcept;
  // "YYYY-MM-DDTHH:MM:SS"; no value when malformed or out of range.
  [[nodiscard]] static std::optional<int64_t> ParseLocal(std::string_view _text) noexcept;
  [[nodiscard]] static std::string Format(int64_t _ticks);

 private:
  bool m_virtual = false;
  int64_t m_virtualTicks = 0;
  double m_virtualFraction = 0.0;  // sub-tick remainder of frame times
  int64_t m_offsetTicks = 0;       // moves of a real clock
};

}  // namespace engine
