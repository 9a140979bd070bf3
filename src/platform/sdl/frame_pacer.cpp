#include "platform/sdl/frame_pacer.h"

#include <algorithm>
#include <memory>
#include <thread>

namespace platform::sdl {
namespace {

double SecondsBetween(FramePacer::Clock::time_point _from, FramePacer::Clock::time_point _to) noexcept {
  return std::chrono::duration<double>(_to - _from).count();
}

void SleepThenYield(SleepMargin& _margin, FramePacer::Clock::time_point _deadline) {
  for (;;) {
    const auto now = FramePacer::Clock::now();
    const double remaining = SecondsBetween(now, _deadline);
    if (remaining <= 0.0) return;
    const double margin = _margin.seconds();
    if (remaining > margin) {
      const double asked = remaining - margin;
      std::this_thread::sleep_for(std::chrono::duration<double>(asked));
      _margin.Observe(SecondsBetween(now, FramePacer::Clock::now()) - asked);
    } else {
      std::this_thread::yield();
    }
  }
}

}  // namespace

double SleepMargin::seconds() const noexcept { return std::clamp(HEADROOM * m_overshoot, MIN_SECONDS, MAX_SECONDS); }

void SleepMargin::Observe(double _overshootSeconds) noexcept {
  const double seen = std::clamp(_overshootSeconds, 0.0, MAX_SECONDS);
  // A late wake-up is the hitch to avoid, so it counts in full; punctual ones count a little.
  m_overshoot = seen > m_overshoot ? seen : 0.95 * m_overshoot + 0.05 * seen;
}

FramePacer::FramePacer()
    : FramePacer(TimeSource{.now = [] { return Clock::now(); },
                            .waitUntil = [margin = std::make_shared<SleepMargin>()](
                                             Clock::time_point _deadline) { SleepThenYield(*margin, _deadline); }}) {}

FramePacer::FramePacer(TimeSource _time) : m_time(std::move(_time)) {}

float FramePacer::NextFrame(int _targetFrameRate, bool _vsyncPaces) {
  const double period = _targetFrameRate > 0 ? 1.0 / _targetFrameRate : 0.0;
  if (!m_hasLastFrame) {
    m_hasLastFrame = true;
    m_lastFrame = m_time.now();
    return static_cast<float>(period > 0.0 ? period : 1.0 / 60.0);
  }
  if (period > 0.0) {
    const double elapsed = SecondsBetween(m_lastFrame, m_time.now());
    const bool due = elapsed >= period;
    if (!due && (!_vsyncPaces || elapsed < VSYNC_TRUST * period)) {
      m_time.waitUntil(m_lastFrame + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period)));
    }
  }
  const Clock::time_point now = m_time.now();
  const double frameTime = SecondsBetween(m_lastFrame, now);
  m_lastFrame = now;
  return static_cast<float>(std::min(frameTime, static_cast<double>(MAX_FRAME_TIME)));
}

float FramePacer::NextIdleFrame(int _targetFrameRate, const EventWait& _waitEvents, double _dueInSeconds) {
  if (!m_hasLastFrame || _targetFrameRate <= 0) return NextFrame(_targetFrameRate, false);
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / _targetFrameRate));
  const auto dueIn = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(_dueInSeconds));
  const Clock::time_point due = m_lastFrame + std::max(period, dueIn);
  const Clock::time_point earliest =
      m_lastFrame + std::chrono::duration_cast<Clock::duration>(EARLIEST_INPUT_SHARE * std::chrono::duration<double>(period));
  while (m_time.now() < due) {
    if (!_waitEvents(due, true)) continue;
    // An event is waiting: the frame runs for it, once it may.
    if (m_time.now() < earliest) _waitEvents(earliest, false);
    break;
  }
  return Measure(_targetFrameRate);
}

float FramePacer::Measure(int _targetFrameRate) {
  const Clock::time_point now = m_time.now();
  if (!m_hasLastFrame) {
    m_hasLastFrame = true;
    m_lastFrame = now;
    return _targetFrameRate > 0 ? 1.0f / static_cast<float>(_targetFrameRate) : 1.0f / 60.0f;
  }
  const double frameTime = SecondsBetween(m_lastFrame, now);
  m_lastFrame = now;
  return static_cast<float>(std::min(frameTime, static_cast<double>(MAX_FRAME_TIME)));
}

bool DriftHold::ShouldDraw(std::optional<float> _steps, double _nowSeconds) {
  if (!_steps) {
    m_nextIn = 0.0;
    m_speeds.clear();
    return true;
  }
  m_one.assign(1, *_steps);
  return ShouldDraw(m_one, _nowSeconds);
}

bool DriftHold::ShouldDraw(const std::vector<float>& _partSteps, double _nowSeconds) {
  m_nextIn = 0.0;
  const double since = _nowSeconds - m_at;
  // Each part's speed since the last frame; a part not measured then was on screen as drawn.
  const bool same = m_parts.size() == _partSteps.size();
  float drift = 0.0f;
  bool moved = false;
  m_speeds.resize(_partSteps.size());
  for (size_t i = 0; i < _partSteps.size(); ++i) {
    const float before = m_known && same ? m_parts[i] : 0.0f;
    drift = std::max(drift, _partSteps[i]);
    moved = moved || _partSteps[i] != before;
    m_speeds[i] = since > 0.0 ? (_partSteps[i] - before) / since : 0.0;
  }
  if (!(drift < LIMIT)) {
    const double sinceDrawn = _nowSeconds - m_drawnAt;
    if (!m_calm || !m_drawn || !(drift < FAST_STEPS) || !(sinceDrawn < CALM_PERIOD)) return true;
    // A slow drift that reached a step soon after the last frame drawn waits for the calm period,
    // or until a part would reach FAST_STEPS.
    m_parts = _partSteps;
    m_at = _nowSeconds;
    m_known = true;
    m_nextIn = NextDue(sinceDrawn);
    return false;
  }
  // A drift that stopped where it is: the picture comes to rest off the one on screen, so the
  // place it rests at is drawn.
  if (drift > 0.0f && !moved) return true;
  m_parts = _partSteps;
  m_at = _nowSeconds;
  m_known = true;
  // Still, or drifting back: nothing to draw soon. Otherwise the next frame comes about when the
  // first part, at its speed so far, reaches the limit.
  m_nextIn = m_drawn && m_calm ? NextDue(_nowSeconds - m_drawnAt) : FirstToReach(LIMIT);
  return false;
}

void DriftHold::Drawn(double _nowSeconds) noexcept {
  m_parts.clear();
  m_speeds.clear();
  m_at = _nowSeconds;
  m_drawnAt = _nowSeconds;
  m_drawn = true;
  m_known = true;
  m_nextIn = 0.0;
}

void DriftHold::DrawnHolding(double _nowSeconds, const std::vector<float>& _heldSteps) {
  m_parts = _heldSteps;
  m_at = _nowSeconds;
  m_drawnAt = _nowSeconds;
  m_drawn = true;
  m_known = true;
  if (m_speeds.size() != m_parts.size()) m_speeds.assign(m_parts.size(), 0.0);
  m_nextIn = m_calm ? NextDue(0.0) : FirstToReach(LIMIT);
}

double DriftHold::NextDue(double _sinceDrawn) const noexcept {
  return std::min(std::max(FirstToReach(LIMIT), CALM_PERIOD - _sinceDrawn), FirstToReach(FAST_STEPS));
}

double DriftHold::FirstToReach(float _steps) const noexcept {
  double next = LONGEST_WAIT;
  for (size_t i = 0; i < m_parts.size() && i < m_speeds.size(); ++i) {
    if (m_speeds[i] > 0.0) next = std::min(next, std::max(0.0, static_cast<double>(_steps - m_parts[i])) / m_speeds[i]);
  }
  return next;
}

}  // namespace platform::sdl
