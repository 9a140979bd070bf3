// The frame rate the world asked for, for the game code that paces itself by frames (the
// resource waiters, the boot).
#pragma once

namespace game {

class FrameTiming {
 public:
  // 30 until the boot sets it.
  static inline int FrameRate = 30;

  // 1000 / FrameRate: how long one frame lasts, in milliseconds.
  [[nodiscard]] static float FrameTimeMs() noexcept { return 1000.0f / static_cast<float>(FrameRate); }

  // Back to the start value (a new world, in tests).
  static void Reset() noexcept { FrameRate = 30; }
};

}  // namespace game
