#include "platform/sdl/frame_pacer.h"

#include <algorithm>
#include <thread>

namespace platform::sdl {
namespace {

double SecondsBetween(FramePacer::Clock::time_point _from, FramePacer::Clock::time_point _to) noexcept {
  return std::chrono::duration<double>(_to - _from).count();
}

void SleepThenYield(FramePacer::Clock::time_point _deadline) {
  constexpr double SLEEP_MARGIN = 0.0015;
  for (;;) {
    const double remaining = SecondsBetween(FramePacer::Clock::now(), _deadline);
    if (remaining <= 0.0) return;
    if (remaining > SLEEP_MARGIN) {
      std::this_thread::sleep_for(std::chrono::duration<double>(remaining - SLEEP_MARGIN));
    } else {
      std::this_thread::yield();
    }
  }
}

}  // namespace

FramePacer::FramePacer() : FramePacer(TimeSource{.now = [] { return Clock::now(); }, .waitUntil = SleepThenYield}) {}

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

}  // namespace platform::sdl
