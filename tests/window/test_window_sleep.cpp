// The 10-second rule through the desktop window's own events: SDL window events pushed into the
// real SDL platform while the shipped home scene runs a sleep. Minimised is the player's choice
// to leave; hidden by the system is an interruption.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "game/save/game_data_utility.h"
#include "game/boot/game_world.h"
#include "game/game_module.h"
#include "game/sleep/main_game.h"
#include "game/sleep/sleep_manager.h"
#include "game/sleep/time_counter.h"
#include "platform/sdl/desktop_notices.h"
#include "platform/sdl/sdl_platform.h"
#include "support/fake_notification_service.h"
#include "support/test_world.h"
#include "support/xprop.h"

// Last: X11's headers define macros (None, Status) that other headers use as names.
#include <SDL_syswm.h>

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
  // Frames until `_condition` holds or `_seconds` of wall-clock time pass: what waits on the X
  // server (a change of focus) takes its time on a busy machine, however many frames run meanwhile.
  template <class Fn>
  bool FramesWithin(Fn _condition, double _seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(_seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (_condition()) return true;
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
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

// A rest that ends while the focus is on another window: the desktop's notification service gets
// the notice, the window its urgency hint and the title "Rested!"; the focus coming back takes
// both away. Runs on a private session bus with a stand-in service (see the CTest entry).
TEST_F(WindowSleep, ARestEndingWithTheFocusElsewhereTellsThePlayer) {
  const char* bus = std::getenv("NAPPET_TEST_EMPTY_BUS");
  if (!bus || !*bus) GTEST_SKIP() << "runs under dbus-run-session (see the CTest entry)";
  testing_support::FakeNotificationService service;
  ASSERT_TRUE(service.owned());
  const uint32_t id = m_platform.windowId();
  m_engine->SetNotices(platform::sdl::MakeDesktopNotices([id] { return id; }));
  SDL_Window* window = SDL_GetWindowFromID(id);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
  const unsigned long xwindow = info.info.x11.window;
  SDL_Window* other = SDL_CreateWindow("Other", 500, 0, 200, 200, SDL_WINDOW_SHOWN);
  ASSERT_NE(other, nullptr) << SDL_GetError();

  StartSleep(6.0f);  // 30 minutes
  SDL_SetWindowInputFocus(other);
  ASSERT_TRUE(FramesWithin([&] { return !m_engine->notices().InFront(); }, 10.0));
  // The system hides the window for an hour (slept time); it comes back, still without focus.
  AwayFor(SDL_WINDOWEVENT_HIDDEN, 3600.0);
  Frame();
  ASSERT_TRUE(sleep()->IsSleepSuccess());
  Frame();  // the platform takes the new title, and the hint reaches the X server
  const auto notices = service.Notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].appName, "Nappet");
  EXPECT_EQ(notices[0].summary, "Rested!");
  EXPECT_EQ(notices[0].body, game::GameDataUtility::SearchText("main_rested_notice_msg"));
  EXPECT_NE(testing_support::Xprop(xwindow, "WM_HINTS").find("urgency"), std::string::npos) << testing_support::Xprop(xwindow, "WM_HINTS");
  // The title follows a frame later: the game sets it, the platform shows it at its next events.
  EXPECT_TRUE(FramesUntil([&] { return std::string(SDL_GetWindowTitle(window)) == "Rested!"; }, 10)) << SDL_GetWindowTitle(window);

  SDL_SetWindowInputFocus(window);
  ASSERT_TRUE(FramesWithin([&] { return m_engine->notices().InFront(); }, 10.0));
  FramesWithin([&] { return std::string(SDL_GetWindowTitle(window)) != "Rested!"; }, 5.0);
  EXPECT_STRNE(SDL_GetWindowTitle(window), "Rested!");
  EXPECT_EQ(testing_support::Xprop(xwindow, "WM_HINTS").find("urgency"), std::string::npos) << testing_support::Xprop(xwindow, "WM_HINTS");
  EXPECT_EQ(service.Notices().size(), 1u);
  SDL_DestroyWindow(other);
}

}  // namespace
