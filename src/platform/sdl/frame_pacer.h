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
//
// A picture that only drifts slowly (an idle breath moving a tenth of an output pixel a frame, a
// sign fading in over two seconds) is not drawn anew for every fraction of a pixel or level of
// colour (DriftHold): it is drawn when the drift since the picture on screen reaches an output
// pixel or COLOUR_LEVELS levels of a colour channel, or comes to rest, and the frames between
// run at the pace the drift needs to get there, at most LONGEST_WAIT apart: each part of the
// picture (a command) at its own speed, the first to get there decides. A frame drawn for one
// part's step keeps the parts that drifted less where they are shown, but takes along those
// that are cheap to draw and half way to a step, and the next frame comes when the next part
// can reach one. A slow drift is drawn at most once a CALM_PERIOD, its steps growing up to
// FAST_STEPS pixels; a part moving faster than that is drawn at its steps of FAST_STEPS, or at
// the usual rate. The motion shows steps of a pixel to three with a fraction of the frames.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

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
  // `_dueInSeconds`, when longer than a frame, puts the frame that much after the last one
  // (an event still runs it early, as above).
  float NextIdleFrame(int _targetFrameRate, const EventWait& _waitEvents, double _dueInSeconds = 0.0);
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

// Whether a frame that the picture on screen would show but for a drift (engine::ShownFrame's
// Drift) is drawn, and how soon the next frame is due. A drift is measured in steps: one step is
// an output pixel of a move, or COLOUR_LEVELS levels (of 255) of a colour channel.
class DriftHold {
 public:
  // A drift of this many steps is drawn.
  static constexpr float LIMIT = 1.0f;
  static constexpr float COLOUR_LEVELS = 16.0f;
  // A frame drawn because one part drifted a step also draws the parts whose colour drifted this
  // share of a step (held back, a fading sign would ask for a frame of its own a moment later).
  static constexpr float COLOUR_MERGE_SHARE = 0.5f;
  // Shapes outside layers and cameras (a sign drifting up) are cheap to draw and go along with
  // such a frame once they moved this share of a step; layers and cameras, which hold the costly
  // parts (a breathing anima and its outline), only at a whole step.
  static constexpr float MOVE_MERGE_SHARE = 0.5f;
  // The longest time between two frames while a picture drifts or stands still, in seconds: what
  // begins to change on its own (a count-down's next second) shows at most this late.
  static constexpr double LONGEST_WAIT = 0.1;
  // A slow drift (a sign floating up, a fade) is drawn at most this often, in seconds: it is drawn
  // once it reached a step and this long passed since the last frame drawn, so that its steps
  // grow a little (up to FAST_STEPS) instead of the screen being drawn for every pixel. A drift
  // that reaches FAST_STEPS sooner, a moving part in motion, is drawn at once, so no step ever
  // grows past it.
  static constexpr double CALM_PERIOD = 1.0 / 24.0;
  static constexpr float FAST_STEPS = 3.0f;
  // The calm period holds only while nobody is at the screen: a press, a drag or a key, and this
  // long after the last, every step is drawn as it comes (what follows a finger keeps up with it).
  static constexpr double INPUT_QUIET = 0.5;

  // The steps of a drift of `_placePixels` output pixels and a colour change of `_colour` (0..1).
  [[nodiscard]] static float Steps(float _placePixels, float _colour) noexcept {
    return std::max(_placePixels, _colour * 255.0f / COLOUR_LEVELS);
  }
  // A frame at `_nowSeconds` that drifted `_steps` from the picture on screen (empty: it differs
  // in more than a drift; 0: it shows the same). True when it is to be drawn; Drawn() tells
  // when it was.
  [[nodiscard]] bool ShouldDraw(std::optional<float> _steps, double _nowSeconds);
  // As ShouldDraw for a frame whose parts (its commands) drifted `_partSteps` each (the largest is
  // the frame's drift). Each part's speed is measured from the last frame, and the next frame
  // comes about when the first part at its speed reaches the limit.
  [[nodiscard]] bool ShouldDraw(const std::vector<float>& _partSteps, double _nowSeconds);
  // The frame was drawn at `_nowSeconds`: the picture on screen is the frame's. The next frame
  // comes at the usual rate (what changed may go on changing every frame).
  void Drawn(double _nowSeconds) noexcept;
  // The frame was drawn at `_nowSeconds` for a drift that reached a step, with some parts held
  // where they are shown: `_heldSteps` is each part's drift from the frame drawn (0 for those
  // drawn anew). The next frame comes when the first of them, at the speed it had, may reach the
  // limit, after the calm period unless one reaches FAST_STEPS sooner (at most LONGEST_WAIT
  // later).
  void DrawnHolding(double _nowSeconds, const std::vector<float>& _heldSteps);
  // How long after the last frame the next is due, in seconds; 0 for the usual rate.
  [[nodiscard]] double NextFrameIn() const noexcept { return m_nextIn; }
  // Whether the calm period holds from now on (false while the player is at the screen, see
  // INPUT_QUIET). It holds unless told otherwise.
  void SetCalm(bool _calm) noexcept { m_calm = _calm; }

 private:
  // How long until the first part, at its speed, drifts `_steps` from the picture on screen (at
  // most LONGEST_WAIT).
  [[nodiscard]] double FirstToReach(float _steps) const noexcept;
  // When the next frame is due, `_sinceDrawn` seconds after the last frame drawn: when the first
  // part reaches a step, but not before the calm period is over unless a part reaches FAST_STEPS
  // sooner.
  [[nodiscard]] double NextDue(double _sinceDrawn) const noexcept;

  std::vector<float> m_parts;    // each part's drift at the last frame, from the picture on screen
  std::vector<double> m_speeds;  // each part's steps a second, as last measured
  std::vector<float> m_one;      // the parts of a drift given as one figure
  double m_at = 0.0;             // when the last frame ran
  bool m_known = false;          // a frame ran since the picture was drawn
  double m_drawnAt = 0.0;        // when the picture on screen was drawn
  bool m_drawn = false;          // m_drawnAt is known
  bool m_calm = true;            // the calm period holds
  double m_nextIn = 0.0;
};

}  // namespace platform::sdl
