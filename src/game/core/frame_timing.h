// The frame rate the world asked for, for the game code that paces itself by frames (the
// resource waiters, the boot). Kept by the world's game context.
#pragma once

namespace game {

class FrameTiming {
 public:
  // 30 until the boot sets it.
  [[nodiscard]] static int FrameRate();
  static void SetFrameRate(int _rate);

  // 1000 / FrameRate: how long one frame lasts, in milliseconds.
  [[nodiscard]] static float FrameTimeMs() { return 1000.0f / static_cast<float>(FrameRate()); }
};

}  // namespace game
