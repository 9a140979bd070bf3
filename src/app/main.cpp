// The nappet executable: reads the options, picks the platform and runs the frame loop.
#include <csignal>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/automation.h"
#include "engine/draw_list.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "game/game_module.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_platform.h"

namespace {

volatile std::sig_atomic_t s_quitSignal = 0;
void OnSignal(int) { s_quitSignal = 1; }

// Runs whole frames for the loop and for automation scripts.
class FrameRunner final : public engine::ScriptHost {
 public:
  FrameRunner(engine::Engine& _engine, engine::Platform& _platform, bool _draw)
      : m_engine(_engine), m_platform(_platform), m_draw(_draw) {}

  bool Step() {
    if (m_engine.isQuitRequested() || !m_platform.PumpEvents() || s_quitSignal) return false;
    m_frameTime = m_platform.WaitNextFrame(m_engine.world().targetFrameRate());
    m_engine.RunFrame(m_frameTime);
    if (m_draw) {
      engine::BuildDrawList(m_engine.world(), m_drawList);
      m_platform.Present(m_drawList);
    }
    return true;
  }

  void RunOneFrame() override { (void)Step(); }
  [[nodiscard]] float FrameTime() const override { return m_frameTime; }
  bool Screenshot(const std::string& _path, std::string* _error) override {
    engine::RenderBackend* r = m_platform.renderer();
    if (!r) {
      if (_error) *_error = "no renderer is available for screenshots";
      return false;
    }
    engine::BuildDrawList(m_engine.world(), m_drawList);
    return r->SaveScreenshot(m_drawList, _path, _error);
  }

 private:
  engine::Engine& m_engine;
  engine::Platform& m_platform;
  bool m_draw;
  float m_frameTime = 1.0f / 60.0f;
  engine::DrawList m_drawList;
};

}  // namespace

int main(int argc, char** argv) {
  app::Options opts;
  std::string error;
  if (!app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), opts, &error)) {
    std::cerr << "nappet: " << error << "\n";
    return 2;
  }
  if (opts.help) {
    std::cout << app::HelpText();
    return 0;
  }
  if (opts.version) {
    std::cout << "nappet " << NAPPET_VERSION_TEXT << "\n";
    return 0;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  engine::EngineOptions eo;
  eo.folders.readOnly = opts.dataDir.empty() ? app::DefaultDataDir() : opts.dataDir;
  eo.folders.writable = opts.saveDir.empty() ? app::DefaultSaveDir() : opts.saveDir;
  eo.virtualClock = opts.headless;
  eo.clockStart = opts.clockTicks;
  eo.hasSeed = opts.seed.has_value();
  eo.seed = opts.seed.value_or(0);

  std::unique_ptr<engine::Platform> platform;
  if (opts.headless) {
    std::string rendererError;
    auto renderer = platform::sdl::CreateOffscreenRenderer(&rendererError);
    if (!renderer) engine::Log::Warning("screenshots are not available: {}", rendererError);
    platform = std::make_unique<platform::headless::HeadlessPlatform>(std::move(renderer));
  } else {
    platform = std::make_unique<platform::sdl::SdlPlatform>();
  }

  engine::Engine engine(std::move(eo));
  game::RegisterGame(engine);
  if (!platform->Initialize(engine, &error)) {
    std::cerr << "nappet: " << error << "\n";
    return 1;
  }
  // Headless runs never open a sound device; they keep sound time and record what played.
  if (opts.headless) engine.SetAudioBackend(std::make_unique<platform::headless::HeadlessAudio>());
  else engine.SetAudioBackend(std::make_unique<platform::sdl::SdlAudio>());
  if (!engine.Initialize(&error)) {
    std::cerr << "nappet: " << error << "\n";
    platform->Shutdown();
    return 1;
  }

  FrameRunner runner(engine, *platform, /*_draw=*/!opts.headless);
  int status = 0;
  if (!opts.script.empty()) {
    engine::ScriptRunner scripts(engine, runner, std::cout, std::cerr);
    status = scripts.RunFile(opts.script);
  } else if (opts.frames) {
    for (long long i = 0; i < *opts.frames && runner.Step(); ++i) {
    }
  } else {
    while (runner.Step()) {
    }
  }
  if (engine.isQuitRequested() && opts.script.empty()) {
    if (engine.quitStatus() != 0) std::cerr << "nappet: " << engine.quitReason() << "\n";
    status = engine.quitStatus();
  }
  if (opts.printState) std::cout << engine.StateDump().dump() << std::endl;
  engine.Shutdown();
  platform->Shutdown();
  return status;
}
