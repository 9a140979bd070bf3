// The end of a run: every way it ends flushes the preferences and closes the platform.
#include "app/run.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/log.h"
#include "engine/prefs.h"
#include "platform/sdl/sdl_platform.h"
#include "support/test_world.h"

namespace {

using testing_support::TestEngine;

// Counts the frames it runs into the preferences, as the game's settings would change in play.
class PrefsWriter : public engine::Component {
 public:
  void Update(float) override {
    engine::Preferences& prefs = world().engine().prefs();
    prefs.SetInt("frames", prefs.GetInt("frames") + 1);
  }
};

TestEngine MakeEngine() {
  return TestEngine(testing_support::Files{{"scenes/World.json",
                                            R"({"objects": [{"name": "Writer", "components": [{"type": "PrefsWriter"}]}]})"}},
                    [](engine::Engine& _e) { _e.registry().Register<PrefsWriter>("PrefsWriter"); });
}

// A platform whose window closes after `closeAfter` frames.
class FakePlatform final : public engine::Platform {
 public:
  explicit FakePlatform(int _closeAfter) : m_closeAfter(_closeAfter) {}
  bool Initialize(engine::Engine&, std::string*) override { return true; }
  bool PumpEvents() override { return m_pumped++ < m_closeAfter; }
  float WaitNextFrame(int) override { return 1.0f / 60.0f; }
  void Present(const engine::DrawList&) override { ++presented; }
  void Shutdown() override { ++shutdowns; }
  engine::RenderBackend* renderer() noexcept override { return nullptr; }

  int presented = 0;
  int shutdowns = 0;

 private:
  int m_closeAfter;
  int m_pumped = 0;
};

// What the preferences file holds now.
int FramesOnDisk(TestEngine& _te) {
  engine::Preferences onDisk;
  onDisk.Load(_te.engine().prefs().path());
  return onDisk.GetInt("frames", -1);
}

TEST(Run, ClosingTheWindowEndsTheLoopAndFlushesThePreferences) {
  TestEngine te = MakeEngine();
  ASSERT_TRUE(te.initialized()) << te.initError();
  FakePlatform platform(3);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(app::Run(te.engine(), platform, app::RunSettings{}, out, err), 0);
  // Three frames ran and were shown; far less than the flush interval, so only the end wrote.
  EXPECT_EQ(platform.presented, 3);
  EXPECT_EQ(FramesOnDisk(te), 3);
  EXPECT_FALSE(te.engine().prefs().dirty());
  EXPECT_EQ(platform.shutdowns, 1);
  EXPECT_TRUE(err.str().empty()) << err.str();
}

TEST(Run, TheGameAskingToQuitEndsWithItsStatusAndReason) {
  TestEngine te = MakeEngine();
  ASSERT_TRUE(te.initialized()) << te.initError();
  FakePlatform platform(1000);
  te.engine().RunFrame(1.0f / 60.0f);
  te.engine().RequestQuit(3, "the save cannot be read");
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(app::Run(te.engine(), platform, app::RunSettings{}, out, err), 3);
  EXPECT_EQ(err.str(), "nappet: the save cannot be read\n");
  EXPECT_EQ(platform.presented, 0);
  EXPECT_EQ(FramesOnDisk(te), 1);
  EXPECT_EQ(platform.shutdowns, 1);
}

TEST(Run, ASignalOrTheLastFrameEndsTheRunTheSameWay) {
  {
    TestEngine te = MakeEngine();
    ASSERT_TRUE(te.initialized()) << te.initError();
    FakePlatform platform(1000);
    app::RunSettings settings;
    settings.frames = 5;
    settings.draw = false;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(app::Run(te.engine(), platform, settings, out, err), 0);
    EXPECT_EQ(platform.presented, 0);
    EXPECT_EQ(FramesOnDisk(te), 5);
    EXPECT_EQ(platform.shutdowns, 1);
  }
  {
    TestEngine te = MakeEngine();
    ASSERT_TRUE(te.initialized()) << te.initError();
    te.engine().prefs().SetInt("frames", 40);
    FakePlatform platform(1000);
    volatile std::sig_atomic_t signal = 1;
    app::RunSettings settings;
    settings.quitSignal = &signal;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(app::Run(te.engine(), platform, settings, out, err), 0);
    EXPECT_EQ(platform.presented, 0);
    EXPECT_EQ(FramesOnDisk(te), 40);
    EXPECT_EQ(platform.shutdowns, 1);
  }
}

TEST(Run, AScriptRunsThenTheRunEndsAndFlushes) {
  TestEngine te = MakeEngine();
  ASSERT_TRUE(te.initialized()) << te.initError();
  te.save().Write("run.txt", "frames 4\nstate\nquit\nframes 100\n");
  FakePlatform platform(1000);
  app::RunSettings settings;
  settings.script = te.save().path() + "/run.txt";
  settings.printState = true;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(app::Run(te.engine(), platform, settings, out, err), 0) << err.str();
  EXPECT_EQ(platform.presented, 4);
  EXPECT_EQ(FramesOnDisk(te), 4);
  EXPECT_NE(out.str().find("\"frame\""), std::string::npos) << out.str();
  EXPECT_EQ(platform.shutdowns, 1);
}

// The desktop window for real: its close button (the window event SDL reports for it) ends the
// run with the preferences on disk. Runs only with NAPPET_WINDOW_TESTS=1, under the virtual
// display CTest starts.
class WindowCloser : public engine::Component {
 public:
  uint32_t windowId = 0;
  int closeAt = 3;
  void Update(float) override {
    if (--closeAt != 0) return;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
  }
};

TEST(RunWindow, ClosingTheWindowFlushesThePreferences) {
  const char* wanted = std::getenv("NAPPET_WINDOW_TESTS");
  if (!wanted || std::string(wanted) != "1")
    GTEST_SKIP() << "window cases run with NAPPET_WINDOW_TESTS=1 (see the CTest entries)";
  TestEngine te = MakeEngine();
  ASSERT_TRUE(te.initialized()) << te.initError();
  platform::sdl::SdlPlatform window;
  std::string error;
  {
    engine::ScopedLogCapture quiet;
    ASSERT_TRUE(window.Initialize(te.engine(), &error)) << error;
  }
  auto* closer = te.world().Find("Writer")->AddComponent<WindowCloser>();
  closer->windowId = window.windowId();
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(app::Run(te.engine(), window, app::RunSettings{}, out, err), 0) << err.str();
  // The close came in the third frame and was read at the start of the fourth, which never ran.
  EXPECT_EQ(FramesOnDisk(te), 3);
  EXPECT_EQ(window.windowId(), 0u);  // closed
}

}  // namespace
