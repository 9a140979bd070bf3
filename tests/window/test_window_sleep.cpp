// The 10-second rule through the desktop window's own events: SDL window events pushed into the
// real SDL platform while the shipped home scene runs a sleep. Minimised is the player's choice
// to leave; hidden by the system is an interruption.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "game/save/game_data_utility.h"
#include "game/boot/game_world.h"
#include "game/game_module.h"
#include "game/sleep/main_game.h"
#include "game/sleep/sleep_manager.h"
#include "game/sleep/time_counter.h"
#include "platform/sdl/sdl_platform.h"
#include "support/test_world.h"

namespace {

bool WindowTestsWanted() {
  const char* v = std::getenv("NAPPET_WINDOW_TESTS");
  return v && std::string(v) == "1";
}

class WindowSleep : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!WindowTestsWanted()) GTEST_SKIP() << "runs with NAPPET_WINDOW_TESTS=1 under a virtual display (see the CTest entry)";
    engine::EngineOptions o;
    o.folders = {.readOnly = NAPPET_BUILD_DATA_DIR, .writable = m_save.path()};
    o.virtualClock = true;
    o.clockStart = engine::WallClock::ParseLocal("2026-01-05T10:00:00");
    o.logFile.clear();
    m_engine = std::make_unique<engine::Engine>(o);
    game::RegisterGame(*m_engine);
    std::string error;
    ASSERT_TRUE(m_platform.Initialize(*m_engine, &error)) << error;
    ASSERT_TRUE(m_engine->Initialize(&error)) << error;
    auto* gw = m_engine->world().Find("GameWorld")->GetComponent<game::GameWorld>();
    ASSERT_TRUE(FramesUntil([&] { return gw->state() == game::GameWorld::State::GAME; }));
    game::GameDataUtility::SetTutorialState(game::TutorialState::MAIN_HELP_WIN_END);
    std::string what;
    ASSERT_TRUE(m_engine->FindScriptCommand("debug-scene")->run({"MainGame"}, what)) << what;
    ASSERT_TRUE(FramesUntil([&] { return mainGame() && mainGame()->IsSceneStateFree(); }));
  }

  void TearDown() override { m_platform.Shutdown(); }

  // One frame as the app runs it: the window's events, then the game.
  void Frame() {
    ASSERT_TRUE(m_platform.PumpEvents());
    m_engine->RunFrame(1.0f / 60.0f);
  }
  template <class Fn>
  bool FramesUntil(Fn _condition, int _max = 900) {
    for (int i = 0; i < _max; ++i) {
      if (_condition()) return true;
      Frame();
    }
    return _condition();
  }
  void PushWindow(Uint8 _event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = m_platform.windowId();
    e.window.event = _event;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  // The window goes away by `_gone`, stays away for `_seconds` of wall-clock time, comes back.
  void AwayFor(Uint8 _gone, double _seconds) {
    PushWindow(_gone);
    ASSERT_TRUE(m_platform.PumpEvents());
    ASSERT_TRUE(m_engine->isPaused());
    m_engine->clock().Move(_seconds);
    PushWindow(SDL_WINDOWEVENT_RESTORED);
    ASSERT_TRUE(m_platform.PumpEvents());
    ASSERT_FALSE(m_engine->isPaused());
  }
  void StartSleep(float _sliderSteps) {
    m_engine->world().Find("SliderTimeLimit")->GetComponent<engine::Slider>()->SetValue(_sliderSteps);
    mainGame()->BeginSleep();
    Frame();
    Frame();
    ASSERT_TRUE(sleep()->IsSleeping());
  }

  game::MainGame* mainGame() {
    engine::GameObject* root = m_engine->world().Find("MainGame");
    return root ? root->GetComponent<game::MainGame>() : nullptr;
  }
  game::SleepManager* sleep() { return m_engine->world().Find("MainGame")->GetComponent<game::SleepManager>(); }
  float timeLimit() { return m_engine->world().Find("Timer")->GetComponent<game::TimeCounter>()->GetTimeLimit(); }

  testing_support::TempDir m_save;
  std::unique_ptr<engine::Engine> m_engine;
  platform::sdl::SdlPlatform m_platform;
};

TEST_F(WindowSleep, MinimisedUnderTenSecondsSleepsOnAndCountsTheWholeSeconds) {
  StartSleep(2.0f);  // 10 minutes
  const float before = timeLimit();
  AwayFor(SDL_WINDOWEVENT_MINIMIZED, 9.9);
  EXPECT_TRUE(sleep()->IsSleeping());
  EXPECT_FLOAT_EQ(timeLimit(), before - 9.0f);
  Frame();
  EXPECT_TRUE(sleep()->IsSleeping());
}

TEST_F(WindowSleep, MinimisedForTenSecondsFailsTheSleep) {
  StartSleep(2.0f);
  AwayFor(SDL_WINDOWEVENT_MINIMIZED, 10.0);
  EXPECT_FALSE(sleep()->IsSleeping());
  EXPECT_FALSE(sleep()->IsSleepSuccess());
  ASSERT_TRUE(FramesUntil([&] { return m_engine->world().Find("MsgWinFailure") != nullptr; }, 60));
}

TEST_F(WindowSleep, HiddenByTheSystemForAnHourCountsAsSleptTime) {
  StartSleep(6.0f);  // 30 minutes
  AwayFor(SDL_WINDOWEVENT_HIDDEN, 3600.0);
  EXPECT_TRUE(sleep()->IsSleeping());
  EXPECT_EQ(timeLimit(), 0.0f);
  Frame();
  EXPECT_FALSE(sleep()->IsSleeping());
  EXPECT_TRUE(sleep()->IsSleepSuccess());
}

}  // namespace
