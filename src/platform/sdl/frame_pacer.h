// Frame pacing of the desktop platform, apart from SDL so that it can run on a test's clock.
//
// When vsync holds the target rate, presenting the frame already waited for the display and
// the pacer only measures. Otherwise it waits for the frame to be due: it sleeps through most of
// the wait and yields for the last moment, because a sleep can oversleep, which at 60 frames a
// second is a visible hitch. How long that last moment is comes from how far this machine's
// sleeps do overshoot (SleepMargin): a fixed, cautious margin kept a core busy yielding for a
// tenth of every frame. A driver that claims vsync but returns from
// presenting at once (most of a frame not passed) gets the timed wait too. After a stall (a
// dragged window, a debugger) the frame time is clamped so the game moves on instead of
// catching up in one leap.
//
// A frame after one that changed nothing on screen, or one drawn where no display refresh is
// to be met (the software renderer), has no moment to hit: it waits for the system's events
// instead, without spending CPU, and runs when it is due or, when an event (a press, a key)
// arrives, as soon as half a frame has passed, so input is answered at once.
#pragma once

#include <chrono>
#include <functional>

namespace platform::sdl {

// The longest frame time reported, in seconds.
inline constexpr float MAX_FRAME_TIME = 0.1f;

// How early a timed wait stops sleeping and starts yielding. It starts cautious and follows the
// overshoots seen: up at once when a sleep overshoots more than expected, down slowly when
// sleeps are punctual, within [MIN_SECONDS, MAX_SECONDS].
class SleepMargin {
 public:
  static constexpr double MIN_SECONDS = 0.0002;
  static constexpr double MAX_SECONDS = 0.0015;
  // The margin over the largest recent overshoot.
  static constexpr double HEADROOM = 1.5;

  [[nodiscard]] double seconds() const noexcept;
  // A sleep of some length ended `_overshootSeconds` after it was due (negative: early).
  void Observe(double _overshootSeconds) noexcept;

 private:
  double m_overshoot = MAX_SECONDS;
};

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  struct TimeSource {
    std::function<Clock::time_point()> now;
    std::function<void(Clock::time_point)> waitUntil;
  };

  // On the real clock.
  FramePacer();
  explicit FramePacer(TimeSource _time);

  // Waits until the next frame is due and returns its frame time: 1 / rate for the first frame,
  // then the time measured since the last one, at most MAX_FRAME_TIME. `_vsyncPaces`: presenting
  // waits for a display that refreshes at the target rate.
  float NextFrame(int _targetFrameRate, bool _vsyncPaces);
  // Waits until the given moment, without spinning: for the system's events too when
  // `_orEvent`, and then returns early with true as soon as one is there.
  using EventWait = std::function<bool(Clock::time_point _until, bool _orEvent)>;
  // As NextFrame, when nothing needs the frame's moment to the microsecond (the last frame drew
  // nothing, or no display refresh is there to meet): waits through `_waitEvents` until the frame
  // is due or an event is there, but at least EARLIEST_INPUT_SHARE of a frame since the last one.
  float NextIdleFrame(int _targetFrameRate, const EventWait& _waitEvents);
  // As NextFrame, for frames the caller runs when they are due: never waits.
  float Measure(int _targetFrameRate);
  // The next frame is a first frame again.
  void Reset() noexcept { m_hasLastFrame = false; }

  // Below this share of a frame since the last one, vsync did not wait and the timer does.
  static constexpr double VSYNC_TRUST = 0.75;
  // An idle frame runs early for an event, but not before this share of a frame has passed: a
  // moving mouse does not run frames faster than twice the rate.
  static constexpr double EARLIEST_INPUT_SHARE = 0.5;

 private:
  TimeSource m_time;
  bool m_hasLastFrame = false;
  Clock::time_point m_lastFrame{};
};

}  // namespace platform::sdl
