/*
 * Checks the version text, the frame time worked out from the shared frame rate, and the volume
 * worked out from a settings level and its on/off switch.
 */
#include <gtest/gtest.h>

#include "game/foundation/game_def.h"
#include "game/foundation/game_world.h"
#include "game/scenes/game_utility.h"

TEST(GameDef, VersionText) { EXPECT_EQ(game::GameDef::GetNowVersion(), "1.1.0"); }

TEST(GameUtility, FrameTime) {
  // FrameRate is shared by the whole program, so later tests need the old value back.
  const int saved = game::GameUtility::FrameRate;
  game::GameUtility::FrameRate = 30;
  EXPECT_NEAR(game::GameUtility::FrameTimeMs(), 33.3333f, 1e-3);
  game::GameUtility::FrameRate = 60;
  EXPECT_NEAR(game::GameUtility::FrameTimeMs(), 16.6667f, 1e-3);
  game::GameUtility::FrameRate = saved;
}

TEST(GameWorld, VolumeOfASettingsLevel) {
  struct Case {
    bool enable;
    uint32_t level;
    float volume;
  };
  for (const Case& c : {Case{true, 8, 0.8f}, Case{false, 8, 0.0f}, Case{true, 0, 0.0f}, Case{true, 10, 1.0f}}) {
    EXPECT_FLOAT_EQ(game::GameWorld::CalcVolume(c.enable, c.level), c.volume) << c.enable << " " << c.level;
  }
}
