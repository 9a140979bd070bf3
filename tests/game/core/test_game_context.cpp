// The game's state belongs to one world: a new world starts from nothing, the state outlives
// the world's objects, and outside any world a scoped context stands in.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/object.h"
#include "game/core/frame_timing.h"
#include "game/core/game_context.h"
#include "game/data/hash32.h"
#include "game/game_module.h"
#include "game/save/event_flag.h"
#include "game/scenes/game_utility.h"
#include "support/test_world.h"

namespace {

using game::FrameTiming;
using game::GameUtility;

// Reads the frame rate the facade holds when its object goes with the world.
class ReadsOnDestroy : public engine::Component {
 public:
  void OnDestroy() override {
    if (m_seen) *m_seen = FrameTiming::FrameRate();
  }
  int* m_seen = nullptr;
};

const game::Hash32& FlagKey() {
  static const game::Hash32 key = game::Hash32::ComputeCrc32("TestFlag", game::kStringEncode::UTF8);
  return key;
}

// What a world leaves behind in the facades, written in one and looked for in the next.
void Dirty() {
  FrameTiming::SetFrameRate(60);
  GameUtility::SetInputEnable(true);
  game::EventFlag::Instance().globalBitFlags.Add(FlagKey(), true);
}

TEST(GameContext, EachWorldStartsFromNothing) {
  struct Case {
    const char* what;
    bool registerGame;  // RegisterGame, or only the component types (a context made on first use)
  };
  for (const Case& c : {Case{"registered game", true}, Case{"components only", false}}) {
    SCOPED_TRACE(c.what);
    const auto wire = [&c](engine::Engine& _e) {
      if (c.registerGame)
        game::RegisterGame(_e);
      else
        game::RegisterGameComponents(_e.registry());
    };
    for (int run = 0; run < 2; ++run) {
      testing_support::TestEngine te({}, wire);
      ASSERT_TRUE(te.initialized()) << te.initError();
      EXPECT_EQ(FrameTiming::FrameRate(), 30) << "run " << run;
      EXPECT_FALSE(GameUtility::IsInputEnable()) << "run " << run;
      EXPECT_FALSE(game::EventFlag::Instance().globalBitFlags.IsExist(FlagKey())) << "run " << run;
      Dirty();
      EXPECT_EQ(FrameTiming::FrameRate(), 60);
    }
  }
}

TEST(GameContext, ObjectsGoingWithTheWorldStillSeeItsState) {
  int seen = 0;
  {
    testing_support::TestEngine te({}, [](engine::Engine& _e) { game::RegisterGame(_e); });
    ASSERT_TRUE(te.initialized()) << te.initError();
    te.world().CreateObject("Reader")->AddComponent<ReadsOnDestroy>()->m_seen = &seen;
    FrameTiming::SetFrameRate(45);
  }
  EXPECT_EQ(seen, 45);
}

TEST(GameContext, OutsideAWorldScopedContextsNestAndAWorldHasItsOwn) {
  game::ScopedGameContext outer;
  FrameTiming::SetFrameRate(50);
  {
    game::ScopedGameContext inner;
    EXPECT_EQ(FrameTiming::FrameRate(), 30);
    FrameTiming::SetFrameRate(40);
  }
  EXPECT_EQ(FrameTiming::FrameRate(), 50);
  {
    testing_support::TestEngine te({}, [](engine::Engine& _e) { game::RegisterGame(_e); });
    ASSERT_TRUE(te.initialized()) << te.initError();
    EXPECT_EQ(FrameTiming::FrameRate(), 30) << "the world's own context";
    FrameTiming::SetFrameRate(20);
  }
  EXPECT_EQ(FrameTiming::FrameRate(), 50) << "the detached context, untouched by the world";
}

}  // namespace
