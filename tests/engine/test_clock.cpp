#include <gtest/gtest.h>

#include <limits>

#include "engine/clock.h"

using engine::WallClock;

TEST(Clock, TicksSinceTheYearOne) {
  struct Case {
    const char* text;
    int64_t ticks;
  };
  // Reference values of the 100-ns tick count since 0001-01-01T00:00:00.
  const Case cases[] = {
      {"0001-01-01T00:00:00", 0},
      {"1970-01-01T00:00:00", 621355968000000000},
      {"2000-02-29T12:00:00", 630874224000000000},
      {"2026-12-22T23:59:59", 639335807990000000},
  };
  for (const Case& c : cases) {
    auto t = WallClock::ParseLocal(c.text);
    ASSERT_TRUE(t) << c.text;
    EXPECT_EQ(*t, c.ticks) << c.text;
    EXPECT_EQ(WallClock::Format(c.ticks), c.text);
  }
}

TEST(Clock, RejectsMalformedTimes) {
  for (const char* bad : {"", "2026-12-22", "2026-13-01T00:00:00", "2026-02-29T00:00:00", "2026-12-22T24:00:00",
                          "2026-12-22 10:00:00", "20a6-12-22T10:00:00", "0000-01-01T00:00:00"}) {
    EXPECT_FALSE(WallClock::ParseLocal(bad)) << bad;
  }
  EXPECT_TRUE(WallClock::ParseLocal("2024-02-29T00:00:00"));  // a leap day
}

TEST(Clock, VirtualClockMovesByFrameTimeWithoutDrift) {
  WallClock c;
  const int64_t start = *WallClock::ParseLocal("2026-01-01T04:59:59");
  c.SetVirtual(start);
  for (int i = 0; i < 60; ++i) c.AdvanceFrame(1.0 / 60.0);
  EXPECT_EQ(c.NowTicks(), start + engine::TICKS_PER_SECOND);
  EXPECT_EQ(c.Now().hour, 5);
  c.Move(-3600);
  EXPECT_EQ(c.Now().hour, 4);
  const auto dt = c.Now();
  EXPECT_EQ(dt.minute, 0);
  EXPECT_EQ(dt.second, 0);
}

TEST(Clock, RealClockIsNearTheSystemTime) {
  WallClock c;
  const int64_t before = WallClock::RealLocalNowTicks();
  c.AdvanceFrame(100.0);  // no effect on a real clock
  const int64_t now = c.NowTicks();
  EXPECT_GE(now, before);
  EXPECT_LT(now - before, 60 * engine::TICKS_PER_SECOND);
  c.Move(10);
  EXPECT_GE(c.NowTicks() - now, 10 * engine::TICKS_PER_SECOND);
}

// Moves of any size saturate instead of overflowing the tick arithmetic (1e300 once moved the
// clock thousands of years back).
TEST(Clock, HugeMovesSaturate) {
  struct Case {
    double seconds;
    double expectedSeconds;  // the move that results, from the start
  };
  const double max = engine::WallClock::MAX_OFFSET_SECONDS;
  for (const Case c : {Case{1e300, max}, Case{-1e300, -max}, Case{std::numeric_limits<double>::infinity(), max},
                       Case{std::numeric_limits<double>::quiet_NaN(), 0.0}, Case{3600.0, 3600.0}}) {
    engine::WallClock clock;
    clock.SetVirtual(engine::WallClock::ParseLocal("2026-01-05T10:00:00").value());
    const int64_t before = clock.NowTicks();
    clock.Move(c.seconds);
    EXPECT_NEAR(static_cast<double>(clock.NowTicks() - before) / engine::TICKS_PER_SECOND, c.expectedSeconds, 1.0) << c.seconds;
    clock.Move(c.seconds);  // a second move in the same direction stays at the limit
    if (c.seconds == 3600.0) continue;
    EXPECT_NEAR(static_cast<double>(clock.NowTicks() - before) / engine::TICKS_PER_SECOND, c.expectedSeconds, 1.0) << c.seconds;
  }
}
