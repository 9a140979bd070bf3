// A minimised window during a sleep, as a player does it: the window manager iconifies the real
// window (xdotool), real seconds pass, the window is brought back. The game runs through the
// app's own run loop on the real clock, so what is checked is what a player gets: no frames
// while minimised, the absence counted once at the return, the 10-second rule judged then.
// Runs under a virtual display with a window manager (see the CTest entry); skips elsewhere.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/run.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "game/boot/game_world.h"
#include "game/game_module.h"
#include "game/save/game_data_utility.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/msg_win.h"
#include "game/sleep/main_game.h"
#include "game/sleep/sleep_manager.h"
#include "game/sleep/time_counter.h"
#include "platform/sdl/sdl_platform.h"
#include "support/test_world.h"

namespace {

using Clock = std::chrono::steady_clock;

// The X window of this process's game window, as xdotool finds it ("" when it does not).
std::string FindOwnWindow() {
  const std::string command = "xdotool search --sync --pid " + std::to_string(getpid()) + " --name '^Nappet'";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, pipe)) out = buf;  // the last match
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

bool WindowTestsWanted() {
  const char* v = std::getenv("NAPPET_WINDOW_TESTS");
  return v && std::string(v) == "1";
}

class WindowPause : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!WindowTestsWanted()) GTEST_SKIP() << "runs with NAPPET_WINDOW_TESTS=1 under a virtual display with a window manager";
    engine::EngineOptions o;
    o.folders = {.readOnly = NAPPET_BUILD_DATA_DIR, .writable = m_save.path()};
    o.logFile.clear();
    m_engine = std::make_unique<engine::Engine>(o);
    game::RegisterGame(*m_engine);
    std::string error;
    ASSERT_TRUE(m_platform.Initialize(*m_engine, &error)) << error;
    ASSERT_TRUE(m_engine->Initialize(&error)) << error;
    m_runner = std::make_unique<app::FrameRunner>(*m_engine, m_platform, /*_draw=*/true);
    auto* gw = m_engine->world().Find("GameWorld")->GetComponent<game::GameWorld>();
    ASSERT_TRUE(StepsUntil([&] { return gw->state() == game::GameWorld::State::GAME; }));
    game::GameDataUtility::SetTutorialState(game::TutorialState::MAIN_HELP_WIN_END);
    std::string what;
    ASSERT_TRUE(m_engine->FindScriptCommand("debug-scene")->run({"MainGame"}, what)) << what;
    ASSERT_TRUE(StepsUntil([&] { return mainGame() && mainGame()->IsSceneStateFree(); }));

    m_xWindow = FindOwnWindow();
    ASSERT_FALSE(m_xWindow.empty()) << "xdotool finds no window of this process";
  }

  void TearDown() override {
    m_runner.reset();
    m_platform.Shutdown();
  }

  // Steps of the app's loop until the condition holds or `_seconds` of real time have passed.
  template <class Fn>
  bool StepsUntil(Fn _condition, double _seconds = 30.0) {
    const auto end = Clock::now() + std::chrono::duration<double>(_seconds);
    while (!_condition()) {
      if (Clock::now() > end) return false;
      if (!m_runner->Step()) return _condition();
    }
    return true;
  }
  // Runs the loop for `_seconds` of real time; false when it stopped.
  bool StepsFor(double _seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(_seconds);
    while (Clock::now() < end) {
      if (!m_runner->Step()) return false;
    }
    return true;
  }
  void Xdotool(const std::string& _verb) {
    const std::string command = "xdotool " + _verb + " " + m_xWindow;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  // Keys typed into the window as the focused one (XTEST, as a real keyboard).
  void Keys(const std::string& _keys) {
    Xdotool("windowactivate --sync");
    const std::string command = "xdotool key " + _keys;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  [[nodiscard]] std::string WindowName() const {
    const std::string command = "xdotool getwindowname " + m_xWindow;
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buf[256];
      while (fgets(buf, sizeof buf, pipe)) out += buf;
      pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  // The window's picture as the X server shows it (xwd-free: ImageMagick's import), RGB rows.
  std::vector<uint8_t> CaptureWindow(int _w, int _h) {
    const std::string command = "import -silent -window " + m_xWindow + " -depth 8 rgb:-";
    std::vector<uint8_t> out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      uint8_t buf[65536];
      size_t n = 0;
      while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.insert(out.end(), buf, buf + n);
      pclose(pipe);
    }
    EXPECT_EQ(out.size(), static_cast<size_t>(_w) * static_cast<size_t>(_h) * 3) << command;
    return out;
  }
  // Pixels of `_a` and `_b` (window images of width `_w`) that differ inside the window rect.
  static int Differing(const std::vector<uint8_t>& _a, const std::vector<uint8_t>& _b, int _w, SDL_Rect _r) {
    int n = 0;
    for (int y = _r.y; y < _r.y + _r.h; ++y) {
      for (int x = _r.x; x < _r.x + _r.w; ++x) {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(_w) + static_cast<size_t>(x)) * 3;
        if (i + 2 < _a.size() && i + 2 < _b.size() && (_a[i] != _b[i] || _a[i + 1] != _b[i + 1] || _a[i + 2] != _b[i + 2])) ++n;
      }
    }
    return n;
  }
  // Where the logical rect of active object `_name` is in the window.
  SDL_Rect WindowRectOf(const char* _name) {
    const engine::GameObject* o = m_engine->world().Find(_name);
    EXPECT_NE(o, nullptr) << _name;
    if (!o) return {};
    const engine::Rect r = engine::DisplayRect(*o);
    const platform::sdl::LetterboxMapping map = m_platform.mapping();
    const engine::Vec2 tl = map.ToWindow({r.x, r.y});
    const engine::Vec2 br = map.ToWindow({r.x + r.w, r.y + r.h});
    return SDL_Rect{static_cast<int>(tl.x), static_cast<int>(tl.y), static_cast<int>(br.x - tl.x), static_cast<int>(br.y - tl.y)};
  }
  void WindowSize(int& _w, int& _h) { SDL_GetWindowSize(SDL_GetWindowFromID(m_platform.windowId()), &_w, &_h); }

  float settingTime() { return counter()->m_fSettingTime; }

  void StartSleep(float _sliderSteps) {
    m_engine->world().Find("SliderTimeLimit")->GetComponent<engine::Slider>()->SetValue(_sliderSteps);
    mainGame()->BeginSleep();
    ASSERT_TRUE(StepsUntil([&] { return sleep()->IsSleeping(); }, 5.0));
  }

  game::MainGame* mainGame() {
    engine::GameObject* root = m_engine->world().Find("MainGame");
    return root ? root->GetComponent<game::MainGame>() : nullptr;
  }
  game::SleepManager* sleep() { return m_engine->world().Find("MainGame")->GetComponent<game::SleepManager>(); }
  game::TimeCounter* counter() { return m_engine->world().Find("Timer")->GetComponent<game::TimeCounter>(); }

  testing_support::TempDir m_save;
  std::unique_ptr<engine::Engine> m_engine;
  platform::sdl::SdlPlatform m_platform;
  std::unique_ptr<app::FrameRunner> m_runner;
  std::string m_xWindow;
};

// Both leaves in one process, so the suite waits their 20 real seconds once: a minimise of 9 s
// takes 9 whole seconds off, not twice that; one of 10 s or more fails the sleep at the return,
// even when the remaining time ran out meanwhile, and never succeeds while minimised.
TEST_F(WindowPause, AMinimisedWindowRunsNoFramesAndTheReturnJudgesTheAbsenceOnce) {
  engine::ScopedLogCapture log;
  {
    SCOPED_TRACE("9.3 s minimised during a 10-minute sleep");
    StartSleep(2.0f);
    ASSERT_TRUE(StepsFor(0.5));
    const double before = counter()->GetTimeLimit();
    double counted = 0.0;  // frame time the count-down took between `before` and the pause
    Xdotool("windowminimize");
    const auto asked = Clock::now();
    ASSERT_TRUE(StepsUntil(
        [&] {
          if (m_runner->ranFrame()) counted += m_runner->FrameTime();
          return m_engine->isPaused();
        },
        5.0))
        << "the window manager did not minimise the window";
    const uint64_t framesAtPause = m_engine->world().frameCount();
    ASSERT_TRUE(StepsFor(9.3 - std::chrono::duration<double>(Clock::now() - asked).count()));
    EXPECT_EQ(m_engine->world().frameCount(), framesAtPause) << "frames ran while minimised";
    EXPECT_TRUE(sleep()->IsSleeping());
    Xdotool("windowactivate");
    ASSERT_TRUE(StepsUntil([&] { return !m_engine->isPaused(); }, 5.0)) << "the window did not come back";
    EXPECT_TRUE(sleep()->IsSleeping());
    // The game measures the absence from the minimise it saw to the return it saw; the window
    // manager's delay on either side (long in a slow build on a busy machine) moves that a little
    // from the 9.3 s asked for. Its whole seconds come off once, never twice over, and the frames
    // around the pause and the return count as frames do.
    std::smatch returned;
    const std::string text = log.text();
    ASSERT_TRUE(std::regex_search(text, returned, std::regex(R"(back after ([0-9.]+) s away by choice; ([0-9]+) s counted as slept)")))
        << text;
    const double away = std::stod(returned[1].str());
    const int slept = std::stoi(returned[2].str());
    EXPECT_NEAR(away, 9.3, 0.9) << "the game's absence is the one the window manager made";
    // The whole seconds of the absence (logged to a tenth, so a 8.96 s absence reads 9.0 and counts 8).
    EXPECT_LE(slept, away + 0.05) << "whole seconds of the absence count as slept";
    EXPECT_GT(slept, away - 1.0) << "whole seconds of the absence count as slept";
    EXPECT_NEAR(counter()->GetTimeLimit(), before - counted - slept, 0.5) << "the absence's seconds off, and nothing more";
    // Play goes on: the next frames count down as usual.
    const double back = counter()->GetTimeLimit();
    ASSERT_TRUE(StepsFor(0.5));
    EXPECT_LT(counter()->GetTimeLimit(), back);
    EXPECT_GT(counter()->GetTimeLimit(), back - 1.0);
    mainGame()->EndSleep();
    ASSERT_TRUE(StepsUntil([&] { return m_engine->world().Find("MsgWinFailure") != nullptr; }, 5.0));
    m_engine->world().Find("MsgWinFailure")->GetComponent<game::MsgWin>()->SetResultID(game::MsgWinResultID::OK);
    ASSERT_TRUE(StepsUntil([&] { return mainGame()->IsSceneStateFree(); }, 10.0));
  }
  {
    SCOPED_TRACE("10.5 s minimised with 5 s of the sleep left");
    StartSleep(1.0f);
    counter()->m_fTimeLimit = 5.0f;
    Xdotool("windowminimize");
    const auto asked = Clock::now();
    ASSERT_TRUE(StepsUntil([&] { return m_engine->isPaused(); }, 5.0));
    while (std::chrono::duration<double>(Clock::now() - asked).count() < 10.5) {
      ASSERT_TRUE(m_runner->Step());
      ASSERT_TRUE(sleep()->IsSleeping()) << "the sleep ended while minimised";
      ASSERT_FALSE(sleep()->IsSleepSuccess());
    }
    Xdotool("windowactivate");
    ASSERT_TRUE(StepsUntil([&] { return !m_engine->isPaused(); }, 5.0));
    EXPECT_FALSE(sleep()->IsSleeping());
    EXPECT_FALSE(sleep()->IsSleepSuccess());
    EXPECT_EQ(sleep()->GetSleepEnd(), game::SleepManager::SleepEnd::LEFT);
    ASSERT_TRUE(StepsUntil([&] { return m_engine->world().Find("MsgWinFailure") != nullptr; }, 5.0));
    EXPECT_EQ(m_engine->world().Find("MsgWinSuccess"), nullptr);
    EXPECT_TRUE(log.Contains("rest ends: left the game by choice")) << log.text();
  }
}

// The keyboard, the wheel, the title and the close button as the window manager delivers them.
// A still picture is not drawn again, but what changes after a still stretch reaches the screen:
// during a rest the count-down's text advances in the real window once a second, and a window
// resized by the window manager is drawn whole at its new size.
TEST_F(WindowPause, TheCountDownAdvancesOnScreenAndAResizedWindowIsDrawnWhole) {
  if (std::system("command -v import >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick's import reads the window's picture";
  StartSleep(2.0f);
  ASSERT_TRUE(StepsFor(3.0));  // past the start event's moves
  int w = 0;
  int h = 0;
  WindowSize(w, h);
  const uint64_t drawnBefore = m_platform.framesDrawn();
  const uint64_t framesBefore = m_engine->world().frameCount();
  const std::string textBefore = m_engine->world().Find("Timer")->GetComponent<engine::Text>()->m_text;
  const std::vector<uint8_t> before = CaptureWindow(w, h);
  ASSERT_TRUE(StepsUntil([&] { return m_engine->world().Find("Timer")->GetComponent<engine::Text>()->m_text != textBefore; }, 3.0));
  ASSERT_TRUE(StepsFor(0.2));
  const std::vector<uint8_t> after = CaptureWindow(w, h);
  const SDL_Rect timer = WindowRectOf("Timer");
  EXPECT_GT(Differing(before, after, w, timer), 20) << "the count-down's new text is not on screen";
  EXPECT_GT(m_platform.framesDrawn(), drawnBefore) << "no frame was drawn while the count-down advanced";
  EXPECT_GT(m_engine->world().frameCount(), framesBefore);

  // A new size: the picture moves to the new letterbox, nothing of the old one stays.
  const std::string resize = "xdotool windowsize --sync " + m_xWindow + " 600 800";
  ASSERT_EQ(std::system(resize.c_str()), 0) << resize;
  ASSERT_TRUE(StepsUntil([&] {
    int nw = 0;
    int nh = 0;
    WindowSize(nw, nh);
    return nw == 600 && nh == 800;
  }, 5.0));
  ASSERT_TRUE(StepsFor(0.5));
  WindowSize(w, h);
  const std::vector<uint8_t> resized = CaptureWindow(w, h);
  const platform::sdl::LetterboxMapping map = m_platform.mapping();
  ASSERT_GT(map.offsetX, 10.0f) << "a wide window has bars left and right";
  // The bars are the bar colour from top to bottom; the screen's middle is drawn.
  const SDL_Rect leftBar{0, 0, static_cast<int>(map.offsetX) - 1, h};
  std::vector<uint8_t> bar(resized.size());
  for (size_t i = 0; i + 2 < bar.size(); i += 3) {
    bar[i] = 0x1B;
    bar[i + 1] = 0x1F;
    bar[i + 2] = 0x3B;
  }
  EXPECT_EQ(Differing(resized, bar, w, leftBar), 0) << "the left bar is not drawn whole";
  const SDL_Rect middle{static_cast<int>(map.offsetX) + 4, 0, static_cast<int>(map.width) - 8, h};
  EXPECT_GT(Differing(resized, bar, w, middle), middle.w * middle.h / 2) << "the screen is not drawn at the new size";
}

TEST_F(WindowPause, KeysWheelTitleFullscreenAndCloseInTheRealWindow) {
  Keys("Right");
  ASSERT_TRUE(StepsUntil([&] { return settingTime() == 300.0f; }, 5.0)) << settingTime();
  // The pointer over the window, for the wheel.
  ASSERT_EQ(std::system(("xdotool mousemove --window " + m_xWindow + " 100 100 click 4 click 4").c_str()), 0);
  ASSERT_TRUE(StepsUntil([&] { return settingTime() == 900.0f; }, 5.0)) << settingTime();
  Keys("Left");
  ASSERT_TRUE(StepsUntil([&] { return settingTime() == 600.0f; }, 5.0)) << settingTime();

  Keys("F11");
  EXPECT_TRUE(StepsUntil([&] { return m_platform.isFullscreen(); }, 5.0));
  Keys("alt+Return");
  EXPECT_TRUE(StepsUntil([&] { return !m_platform.isFullscreen(); }, 5.0));

  EXPECT_EQ(WindowName(), "Nappet");
  mainGame()->BeginSleep();
  ASSERT_TRUE(StepsUntil([&] { return sleep()->IsSleeping(); }, 5.0));
  ASSERT_TRUE(StepsFor(1.2));
  EXPECT_EQ(WindowName(), "Nappet - 09:58");

  // The close during a sleep asks; Esc answers "No"; a second close while asked quits.
  Keys("alt+F4");
  ASSERT_TRUE(StepsUntil(
      [&] {
        auto* w = game::GameUtility::GetMsgWinYesNo();
        return w && w->IsOpen();
      },
      5.0))
      << "the close did not ask";
  EXPECT_FALSE(m_engine->isQuitRequested());
  Keys("Escape");
  ASSERT_TRUE(StepsUntil([&] { return !game::GameUtility::GetMsgWinYesNo()->IsOpen(); }, 5.0));
  EXPECT_TRUE(sleep()->IsSleeping());
  Keys("alt+F4");
  ASSERT_TRUE(StepsUntil([&] { return game::GameUtility::GetMsgWinYesNo()->IsOpen(); }, 5.0));
  Keys("alt+F4");
  EXPECT_TRUE(StepsUntil([&] { return m_engine->isQuitRequested(); }, 5.0)) << "the second close did not quit";
}

// The window opens where the last run closed it, from the placement file.
TEST(WindowPlacementWindow, TheNextRunOpensWhereTheLastOneClosed) {
  if (!WindowTestsWanted()) GTEST_SKIP() << "runs with NAPPET_WINDOW_TESTS=1 under a virtual display with a window manager";
  testing_support::TempDir config;
  const std::string file = config.path() + "/nappet/window.json";
  engine::EngineOptions o;
  o.folders = {.readOnly = NAPPET_BUILD_DATA_DIR, .writable = config.path()};
  o.logFile.clear();
  engine::Engine eng(o);
  int x = 0;
  int y = 0;
  {
    platform::sdl::SdlPlatform first({.placementFile = file});
    std::string error;
    ASSERT_TRUE(first.Initialize(eng, &error)) << error;
    SDL_Window* window = SDL_GetWindowFromID(first.windowId());
    const std::string xid = FindOwnWindow();
    ASSERT_FALSE(xid.empty());
    ASSERT_EQ(std::system(("xdotool windowsize --sync " + xid + " 400 700 windowmove --sync " + xid + " 210 130").c_str()), 0);
    for (int i = 0; i < 30; ++i) {
      (void)first.PumpEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    SDL_GetWindowPosition(window, &x, &y);
    first.Shutdown();
  }
  ASSERT_TRUE(engine::FileExists(file)) << "closing the window did not keep its placement";
  {
    platform::sdl::SdlPlatform second({.placementFile = file});
    std::string error;
    ASSERT_TRUE(second.Initialize(eng, &error)) << error;
    for (int i = 0; i < 30; ++i) {
      (void)second.PumpEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    SDL_Window* window = SDL_GetWindowFromID(second.windowId());
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 700);
    int x2 = 0;
    int y2 = 0;
    SDL_GetWindowPosition(window, &x2, &y2);
    EXPECT_EQ(x2, x);
    EXPECT_EQ(y2, y);
    second.Shutdown();
  }
}

}  // namespace
