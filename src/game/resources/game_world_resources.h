// The world's shared resources (level frames, common effects): loaded at boot, kept for the run.
#pragma once

namespace game {

class GameWorldResources {
 public:
  static void Initialize();
  static void LoadLvFrames();
  static void LoadAsyncCommonEffects();
  static void Dispose();
};

}  // namespace game
