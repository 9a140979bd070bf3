// Frame pacing on a clock of the test's own: what is waited for and what frame time comes out.
#include "platform/sdl/frame_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace platform::sdl {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::duration;
using std::chrono::duration_cast;

Clock::duration Seconds(double _s) { return duration_cast<Clock::duration>(duration<double>(_s)); }

class FramePacing : public ::testing::Test {
 protected:
  FramePacing()
      : m_pacer(FramePacer::TimeSource{.now = [this] { return m_now; },
                                       .waitUntil =
                                           [this](Clock::time_point _deadline) {
                                             m_waits.push_back(_deadline);
                                             m_now = std::max(m_now, _deadline);
                                           }}) {}

  // The game's work of one frame.
  void Work(double _seconds) { m_now += Seconds(_seconds); }

  Clock::time_point m_now{Seconds(1000.0)};
  std::vector<Clock::time_point> m_waits;
  FramePacer m_pacer;
};

TEST_F(FramePacing, TheFirstFrameIsOneTargetPeriodWithoutWaiting) {
  EXPECT_FLOAT_EQ(m_pacer.NextFrame(60, false), 1.0f / 60.0f);
  m_pacer.Reset();
  EXPECT_FLOAT_EQ(m_pacer.NextFrame(30, false), 1.0f / 30.0f);
  m_pacer.Reset();
  EXPECT_FLOAT_EQ(m_pacer.NextFrame(0, false), 1.0f / 60.0f);  // no target: a usual frame
  EXPECT_TRUE(m_waits.empty());
}

struct PacingCase {
  const char* what;
  bool vsync;
  double work;  // seconds of the frame before the wait
  bool waits;   // whether the timer waited (until one period after the last frame)
  float frameTime;
};

class FramePacingCases : public FramePacing, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(FramePacingCases, WaitsOnlyWhenNothingElseHeldTheRateAndClampsStalls) {
  const PacingCase& c = GetParam();
  const Clock::time_point start = m_now;
  m_pacer.NextFrame(60, c.vsync);
  Work(c.work);
  EXPECT_NEAR(m_pacer.NextFrame(60, c.vsync), c.frameTime, 1e-6f);
  if (c.waits) {
    ASSERT_EQ(m_waits.size(), 1u);
    EXPECT_EQ(m_waits[0], start + Seconds(1.0 / 60.0));
  } else {
    EXPECT_TRUE(m_waits.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, FramePacingCases,
                         ::testing::Values(PacingCase{"timer_a_short_frame_waits_for_the_period", false, 0.004, true,
                                                      1.0f / 60.0f},
                                           PacingCase{"timer_a_long_frame_is_its_own_length", false, 0.05, false, 0.05f},
                                           PacingCase{"timer_a_stall_is_clamped", false, 2.0, false, MAX_FRAME_TIME},
                                           PacingCase{"vsync_that_waited_is_trusted", true, 0.0165, false, 0.0165f},
                                           PacingCase{"vsync_that_did_not_wait_gets_the_timer", true, 0.002, true, 1.0f / 60.0f},
                                           PacingCase{"vsync_a_stall_is_clamped", true, 0.7, false, MAX_FRAME_TIME}),
                         [](const auto& _info) { return std::string(_info.param.what); });

TEST_F(FramePacing, FramesAfterAStallAreMeasuredFromItsEnd) {
  m_pacer.NextFrame(60, false);
  Work(3.0);
  EXPECT_FLOAT_EQ(m_pacer.NextFrame(60, false), MAX_FRAME_TIME);
  // The next frame owes nothing to the stall: one ordinary period.
  Work(0.001);
  EXPECT_NEAR(m_pacer.NextFrame(60, false), 1.0f / 60.0f, 1e-6f);
  ASSERT_EQ(m_waits.size(), 1u);
}

// The yield at the end of a timed wait lasts about as long as this machine's sleeps overshoot:
// cautious before anything is known, up at once after a late wake-up, down slowly while sleeps
// are punctual, and never outside its bounds.
TEST(SleepMarginTest, FollowsTheOvershootsSeen) {
  SleepMargin margin;
  EXPECT_DOUBLE_EQ(margin.seconds(), SleepMargin::MAX_SECONDS);
  for (int i = 0; i < 200; ++i) margin.Observe(0.00005);
  EXPECT_NEAR(margin.seconds(), SleepMargin::MIN_SECONDS, 1e-9);  // 1.5 x 50 us is below the floor
  for (int i = 0; i < 200; ++i) margin.Observe(0.0004);
  EXPECT_NEAR(margin.seconds(), SleepMargin::HEADROOM * 0.0004, 1e-9);
  margin.Observe(0.0009);  // one late wake-up is enough
  EXPECT_NEAR(margin.seconds(), SleepMargin::HEADROOM * 0.0009, 1e-9);
  margin.Observe(0.0002);  // and one punctual sleep barely lowers it
  EXPECT_GT(margin.seconds(), 0.0012);
  margin.Observe(-0.001);  // an early return (a signal) is no overshoot, and no reason for alarm
  margin.Observe(5.0);     // a stalled machine is clamped, not learnt as the usual case
  EXPECT_DOUBLE_EQ(margin.seconds(), SleepMargin::MAX_SECONDS);
  for (int i = 0; i < 400; ++i) margin.Observe(0.0);
  EXPECT_DOUBLE_EQ(margin.seconds(), SleepMargin::MIN_SECONDS);
}

namespace platform::sdl {
namespace {

// Frames the caller paces (a browser's frame callback at any display rate) are measured, never
// waited for: a 120 Hz display's 8 ms frames stay 8 ms, and a stall is clamped.
TEST_F(FramePacing, FramesPacedByTheCallerAreMeasuredWithoutWaiting) {
  EXPECT_FLOAT_EQ(m_pacer.Measure(60), 1.0f / 60.0f);
  Work(1.0 / 120.0);
  EXPECT_NEAR(m_pacer.Measure(60), 1.0 / 120.0, 1e-6);
  Work(0.5);
  EXPECT_FLOAT_EQ(m_pacer.Measure(60), MAX_FRAME_TIME);
  EXPECT_TRUE(m_waits.empty());
}

}  // namespace
}  // namespace platform::sdl

// After a frame that drew nothing, the wait is the system's event wait, not the timer's
// sleep-then-yield.
class IdlePacing : public FramePacing {
 protected:
  // An event wait that sees the first event at `m_eventAt` (none when it is not set).
  FramePacer::EventWait EventsAt() {
    return [this](Clock::time_point _until, bool _orEvent) {
      if (!_orEvent) {
        m_plainWaits.push_back(_until);
        m_now = std::max(m_now, _until);
        return false;
      }
      m_eventWaits.push_back(_until);
      if (m_eventAt && *m_eventAt <= _until) {
        m_now = std::max(m_now, *m_eventAt);
        return true;
      }
      m_now = std::max(m_now, _until);
      return false;
    };
  }
  std::optional<Clock::time_point> m_eventAt;
  std::vector<Clock::time_point> m_eventWaits;
  std::vector<Clock::time_point> m_plainWaits;  // asleep, not for events
};

TEST_F(IdlePacing, WaitsForEventsUntilTheFrameIsDueWithoutTheTimer) {
  const Clock::time_point start = m_now;
  m_pacer.NextFrame(60, false);
  Work(0.002);
  EXPECT_NEAR(m_pacer.NextIdleFrame(60, EventsAt()), 1.0f / 60.0f, 1e-5f);
  ASSERT_EQ(m_eventWaits.size(), 1u);
  EXPECT_EQ(m_eventWaits[0], start + Seconds(1.0 / 60.0));
  EXPECT_TRUE(m_waits.empty());  // no sleep-then-yield
}

TEST_F(IdlePacing, AnEventRunsTheFrameEarlyButNotBeforeHalfAFrame) {
  struct Case {
    const char* what;
    double eventAfter;  // seconds after the last frame
    double frameTime;
    bool sleeps;  // after the event, until half a frame has passed
  };
  for (const Case& c : {Case{"late in the frame: at once", 0.012, 0.012, false},
                        Case{"early in the frame: at half a frame", 0.001, 0.5 / 60.0, true}}) {
    FramePacer pacer(FramePacer::TimeSource{.now = [this] { return m_now; },
                                            .waitUntil =
                                                [this](Clock::time_point _deadline) {
                                                  m_waits.push_back(_deadline);
                                                  m_now = std::max(m_now, _deadline);
                                                }});
    m_plainWaits.clear();
    pacer.NextFrame(60, false);
    m_eventAt = m_now + Seconds(c.eventAfter);
    EXPECT_NEAR(pacer.NextIdleFrame(60, EventsAt()), c.frameTime, 1e-5) << c.what;
    EXPECT_EQ(!m_plainWaits.empty(), c.sleeps) << c.what;
    EXPECT_TRUE(m_waits.empty()) << c.what;  // never the timer's sleep-then-yield
  }
}

TEST_F(IdlePacing, AFrameAlreadyLateDoesNotWaitAndTheFirstFrameIsOnePeriod) {
  EXPECT_FLOAT_EQ(m_pacer.NextIdleFrame(60, EventsAt()), 1.0f / 60.0f);
  Work(0.03);
  EXPECT_NEAR(m_pacer.NextIdleFrame(60, EventsAt()), 0.03f, 1e-5f);
  EXPECT_TRUE(m_eventWaits.empty());
}

// A frame held for a drift can be due later than the usual period; an event still runs it early.
TEST_F(IdlePacing, AHeldFrameIsDueLaterAndAnEventStillRunsItEarly) {
  const Clock::time_point start = m_now;
  m_pacer.NextFrame(60, false);
  EXPECT_NEAR(m_pacer.NextIdleFrame(60, EventsAt(), 0.05), 0.05f, 1e-5f);
  ASSERT_EQ(m_eventWaits.size(), 1u);
  EXPECT_EQ(m_eventWaits[0], start + Seconds(0.05));
  const Clock::time_point second = m_now;
  m_eventAt = second + Seconds(0.012);
  EXPECT_NEAR(m_pacer.NextIdleFrame(60, EventsAt(), 0.05), 0.012f, 1e-5f) << "a press is answered at once";
  m_eventAt.reset();
  EXPECT_NEAR(m_pacer.NextIdleFrame(60, EventsAt(), 0.001), 1.0f / 60.0f, 1e-5f) << "never sooner than a period";
}

// What of a drift is drawn and when the next frame comes (steps: output pixels or levels of colour).
TEST(DriftHold, AGrowingDriftWaitsUntilItReachesAStepAndOneThatStopsIsDrawn) {
  DriftHold hold;
  hold.Drawn(10.0);
  EXPECT_TRUE(hold.ShouldDraw(std::nullopt, 10.016)) << "a change of more than places and colours";
  hold.Drawn(10.016);
  // An idle breath: a tenth of a pixel each 1/60 s.
  EXPECT_FALSE(hold.ShouldDraw(0.1f, 10.032));
  EXPECT_NEAR(hold.NextFrameIn(), DriftHold::LONGEST_WAIT, 1e-9) << "the limit is 0.15 s away: as long as may be";
  EXPECT_FALSE(hold.ShouldDraw(0.6f, 10.099));
  EXPECT_NEAR(hold.NextFrameIn(), (1.0 - 0.6) / ((0.6 - 0.1) / 0.067), 1e-4) << "when it will reach a pixel";
  EXPECT_TRUE(hold.ShouldDraw(1.0f, 10.183)) << "a whole step";
  hold.Drawn(10.183);
  EXPECT_EQ(hold.NextFrameIn(), 0.0) << "after a drawn frame, the usual rate";

  EXPECT_FALSE(hold.ShouldDraw(0.4f, 10.2));
  EXPECT_TRUE(hold.ShouldDraw(0.4f, 10.216)) << "come to rest off the picture on screen: the rest is drawn";
  hold.Drawn(10.216);
  EXPECT_FALSE(hold.ShouldDraw(0.0f, 10.232)) << "the same picture";
  EXPECT_NEAR(hold.NextFrameIn(), DriftHold::LONGEST_WAIT, 1e-9);
  EXPECT_FALSE(hold.ShouldDraw(0.3f, 10.3));
  EXPECT_FALSE(hold.ShouldDraw(0.2f, 10.35)) << "drifting back";
  EXPECT_NEAR(hold.NextFrameIn(), DriftHold::LONGEST_WAIT, 1e-9);
}

// Parts of a frame each at their own speed: the next frame is timed by the first to reach a
// step, also when it is not the one that drifted most, and after a frame drawn with some held.
TEST(DriftHold, EachPartIsTimedByItsOwnSpeed) {
  DriftHold hold;
  hold.Drawn(10.0);
  EXPECT_FALSE(hold.ShouldDraw(std::vector<float>{0.5f, 0.1f}, 10.05));
  EXPECT_FALSE(hold.ShouldDraw(std::vector<float>{0.52f, 0.45f}, 10.07));
  EXPECT_NEAR(hold.NextFrameIn(), 0.55 / 17.5, 1e-4) << "the second part, fast, reaches a step first";
  EXPECT_TRUE(hold.ShouldDraw(std::vector<float>{0.53f, 1.0f}, 10.1));
  // Drawn with the first part held where it is shown: the second starts again from nothing.
  hold.DrawnHolding(10.1, {0.53f, 0.0f});
  EXPECT_NEAR(hold.NextFrameIn(), 1.0 / (0.55 / 0.03), 1e-4);
  hold.DrawnHolding(10.2, {0.99f, 0.0f});
  EXPECT_NEAR(hold.NextFrameIn(), DriftHold::CALM_PERIOD, 1e-4)
      << "a held part close to its step comes first (in 30 ms), once the calm period is over";
  EXPECT_TRUE(hold.ShouldDraw(std::vector<float>{0.99f, 0.0f}, 10.3)) << "come to rest off the picture: drawn";
  hold.Drawn(10.3);
  EXPECT_EQ(hold.NextFrameIn(), 0.0);
}

// A slow drift (a sign floating up) that reaches a step soon after the last frame drawn waits
// for the calm period, its step growing; one that would reach FAST_STEPS first is drawn then.
TEST(DriftHold, ASlowDriftIsDrawnOncePerCalmPeriodAndAFastOneWithinTwoSteps) {
  DriftHold fresh;
  EXPECT_TRUE(fresh.ShouldDraw(1.0f, 5.0)) << "nothing drawn yet to be calm after";

  DriftHold hold;
  hold.Drawn(10.0);
  EXPECT_FALSE(hold.ShouldDraw(0.6f, 10.02));
  EXPECT_FALSE(hold.ShouldDraw(1.2f, 10.03)) << "a step, 30 ms after the last frame drawn";
  // At 60 steps a second FAST_STEPS is 30 ms away; the calm period ends in 11.7 ms.
  EXPECT_NEAR(hold.NextFrameIn(), DriftHold::CALM_PERIOD - 0.03, 1e-6);
  EXPECT_TRUE(hold.ShouldDraw(1.9f, 10.0417)) << "the calm period is over";
  hold.Drawn(10.0417);

  EXPECT_FALSE(hold.ShouldDraw(0.9f, 10.0517));
  EXPECT_FALSE(hold.ShouldDraw(1.6f, 10.0567));
  EXPECT_NEAR(hold.NextFrameIn(), (DriftHold::FAST_STEPS - 1.6) / 140.0, 1e-4) << "fast: due when it reaches FAST_STEPS, before the calm period ends";
  EXPECT_TRUE(hold.ShouldDraw(DriftHold::FAST_STEPS, 10.0597)) << "no step grows past FAST_STEPS";
  hold.Drawn(10.0597);
  EXPECT_TRUE(hold.ShouldDraw(std::nullopt, 10.07)) << "a change of more than a drift is drawn at once";
  hold.Drawn(10.07);
  EXPECT_FALSE(hold.ShouldDraw(1.0f, 10.08));
  hold.DrawnHolding(10.1, {0.5f});
  EXPECT_NEAR(hold.NextFrameIn(), (DriftHold::FAST_STEPS - 0.5) / 100.0, 1e-6) << "at 100 steps a second, FAST_STEPS comes before the calm period's end";
  EXPECT_FALSE(hold.ShouldDraw(1.1f, 10.12)) << "a frame drawn with parts held starts the calm period too";
}

// With the player at the screen every step is drawn as it comes.
TEST(DriftHold, WithoutCalmEachStepIsDrawnAsItComes) {
  DriftHold hold;
  hold.SetCalm(false);
  hold.Drawn(10.0);
  EXPECT_FALSE(hold.ShouldDraw(0.6f, 10.02));
  EXPECT_NEAR(hold.NextFrameIn(), 0.4 / 30.0, 1e-6) << "due at its step, not at the calm period's end";
  EXPECT_TRUE(hold.ShouldDraw(1.2f, 10.03));
  hold.DrawnHolding(10.03, {0.0f});
  EXPECT_NEAR(hold.NextFrameIn(), 1.0 / 60.0, 1e-6) << "at 60 steps a second, the next step";
}

TEST(DriftHold, StepsArePixelsOrLevelsOfColour) {
  EXPECT_FLOAT_EQ(DriftHold::Steps(0.5f, 0.0f), 0.5f);
  EXPECT_FLOAT_EQ(DriftHold::Steps(0.0f, DriftHold::COLOUR_LEVELS / 255.0f), 1.0f);
  EXPECT_FLOAT_EQ(DriftHold::Steps(2.0f, DriftHold::COLOUR_LEVELS / 510.0f), 2.0f);
}

}  // namespace
}  // namespace platform::sdl
