// The static access point to the world scene's shared objects, the player-input switch with
// its full-screen input mask, and the frame rate.
#pragma once

#include "engine/object.h"

namespace game {

class GameUtility {
 public:
  // Input is off until the first scene switches it on. It filters nothing by itself: the world
  // shows the input mask while it is off.
  static inline bool s_isInputEnable = false;
  // The frame rate the world asked for; 30 until the boot sets it.
  static inline int FrameRate = 30;

  [[nodiscard]] static float FrameTimeMs() noexcept { return 1000.0f / static_cast<float>(FrameRate); }

  static void SetInputEnable(bool _isEnable) noexcept { s_isInputEnable = _isEnable; }
  [[nodiscard]] static bool IsInputEnable() noexcept { return s_isInputEnable; }
  // Shows or hides the full-screen "TopInputMask" under "RootInputMask".
  static void SetInputMaskEnable(bool _isEnable);

  // The object "GameWorld", cached until it is destroyed.
  [[nodiscard]] static engine::GameObject* GetGameWorldObj();

  // Returns the statics to their start values (a new world, in tests).
  static void ResetForNewWorld();
};

}  // namespace game
