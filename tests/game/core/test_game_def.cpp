/*
 * Checks the version text, the frame time derived from the frame rate, and the volume derived from
 * a settings level.
 */
#include <gtest/gtest.h>

#include "game/boot/game_world.h"
#include "game/core/frame_timing.h"
#include "game/core/game_context.h"
#include "game/core/game_def.h"
#include "game/scenes/game_utility.h"

TEST(GameDef, VersionText) { EXPECT_EQ(game::GameDef::GetNowVersion(), "1.1.0"); }

TEST(GameUtility, FrameTime) {
  game::ScopedGameContext context;
  EXPECT_EQ(game::FrameTiming::FrameRate(), 30);  // until the boot sets it
  game::FrameTiming::SetFrameRate(30);
  EXPECT_NEAR(game::FrameTiming::FrameTimeMs(), 33.3333f, 1e-3);
  game::FrameTiming::SetFrameRate(60);
  EXPECT_NEAR(game::FrameTiming::FrameTimeMs(), 16.6667f, 1e-3);
}

TEST(GameWorld, VolumeOfASettingsLevel) {
  struct Case {
    bool enable;
    uint32_t level;
    float volume;
  };
  // Each level adds a tenth of full volume, so 8 gives 0.8 and 10 gives 1.0; a disabled setting
  // gives 0 even at level 8.
  for (const Case& c : {Case{true, 8, 0.8f}, Case{false, 8, 0.0f}, Case{true, 0, 0.0f}, Case{true, 10, 1.0f}}) {
    EXPECT_FLOAT_EQ(game::GameWorld::CalcVolume(c.enable, c.level), c.volume) << c.enable << " " << c.level;
  }
}
