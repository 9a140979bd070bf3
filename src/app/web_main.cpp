// The nappet program in a browser page: the same options as the desktop's (the page turns its
// address's query into them), the data package and the IndexedDB save folder of the page, and
// the frames run by the browser's frame callback. A script runs as with --headless: virtual
// clock, frames as fast as they run, and its end reported to the page.
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/game_module.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/web/web_host.h"
#include "platform/web/web_page.h"

namespace {

// The last line of a run's error output: the failing line of a script, for the page.
std::string LastLine(std::string _text) {
  while (!_text.empty() && _text.back() == '\n') _text.pop_back();
  const size_t cut = _text.rfind('\n');
  return cut == std::string::npos ? _text : _text.substr(cut + 1);
}

// Everything of a run lives as long as the page.
struct WebRun {
  std::unique_ptr<engine::Platform> platform;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<app::FrameRunner> runner;
  app::RunSettings settings;
};

WebRun* s_run = nullptr;

}  // namespace

// What the page's tests read of the running game, through Module.ccall: the state dump (as the
// script command `state` prints it), and where an active object is drawn on the logical screen
// ([x, y, w, h], or null), so that a test can press it with the browser's own mouse or touch.
extern "C" __attribute__((used)) const char* nappet_state_json() {
  static std::string text;
  text = s_run && s_run->engine ? s_run->engine->StateDump().dump() : "null";
  return text.c_str();
}

extern "C" __attribute__((used)) const char* nappet_display_rect(const char* _name) {
  static std::string text;
  text = "null";
  if (s_run && s_run->engine) {
    if (const engine::GameObject* o = s_run->engine->world().Find(_name)) {
      const engine::Rect r = engine::DisplayRect(*o);
      text = nlohmann::json::array({r.x, r.y, r.w, r.h}).dump();
    }
  }
  return text.c_str();
}

// How many fingers the engine holds on the screen now, for the page's tests of several fingers.
extern "C" __attribute__((used)) int nappet_finger_count() {
  int held = 0;
  if (s_run && s_run->engine) {
    for (const engine::Touch& t : s_run->engine->input().touches()) {
      if (t.phase != engine::TouchPhase::ENDED && t.phase != engine::TouchPhase::CANCELED) ++held;
    }
  }
  return held;
}

int main(int argc, char** argv) {
  app::Options opts;
  std::string error;
  if (!app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), opts, &error)) {
    std::cerr << "nappet: " << error << "\n";
    platform::web::ReportScriptEnd(2, error);
    return 2;
  }
  platform::web::UseIcuData(platform::web::ICU_DATA_DIR);
  platform::web::PersistFileChanges();

  engine::EngineOptions eo;
  eo.folders.readOnly = opts.dataDir.empty() ? platform::web::DATA_DIR : opts.dataDir;
  eo.folders.writable = opts.saveDir.empty() ? platform::web::SAVE_DIR : opts.saveDir;
  eo.virtualClock = opts.headless;
  eo.clockStart = opts.clockTicks;
  eo.hasSeed = opts.seed.has_value();
  eo.seed = opts.seed.value_or(0);

  auto* run = new WebRun;
  s_run = run;
  if (opts.headless) {
    std::string rendererError;
    auto renderer = platform::sdl::CreateOffscreenRenderer(&rendererError);
    if (!renderer) std::cerr << "nappet: screenshots are not available: " << rendererError << "\n";
    run->platform = std::make_unique<platform::headless::HeadlessPlatform>(std::move(renderer));
  } else {
    auto sdl = std::make_unique<platform::sdl::SdlPlatform>();
    sdl->SetPacedByCaller(true);
    run->platform = std::move(sdl);
  }
  run->engine = std::make_unique<engine::Engine>(std::move(eo));
  engine::Engine& engine = *run->engine;
  game::RegisterGame(engine);
  bool started = run->platform->Initialize(engine, &error);
  if (started) {
    // Script runs keep sound time without a device, as headless runs do; the page's sound is
    // Web Audio, which the page lets play from the first touch on.
    if (opts.headless) engine.SetAudioBackend(std::make_unique<platform::headless::HeadlessAudio>());
    else engine.SetAudioBackend(std::make_unique<platform::sdl::SdlAudio>());
    started = engine.Initialize(&error);
  }
  if (!started) {
    std::cerr << "nappet: " << error << "\n";
    run->platform->Shutdown();
    platform::web::ReportScriptEnd(1, error);
    return 1;
  }

  run->settings.script = opts.script;
  run->settings.frames = opts.frames;
  run->settings.draw = !opts.headless;
  run->settings.printState = opts.printState;
  if (!opts.script.empty() || opts.frames) {
    // A script or a count of frames runs to its end at once, as headless runs do; its error
    // output reaches the console when it ends.
    std::ostringstream err;
    const int status = app::Run(engine, *run->platform, run->settings, std::cout, err);
    std::cout.flush();
    std::cerr << err.str() << std::flush;
    platform::web::ReportScriptEnd(status, status == 0 ? std::string() : LastLine(err.str()));
    return status;
  }
  // The page's lifecycle, notices and wake lock belong to the game the player sees, not to
  // scripts, which keep the virtual clock and their own leave commands.
  platform::web::ConnectPage(engine);
  run->runner = std::make_unique<app::FrameRunner>(engine, *run->platform, run->settings.draw);
  platform::web::RunFrames([run] { return run->runner->Step(); },
                           [run] {
                             const int status =
                                 app::FinishRun(*run->engine, *run->platform, run->settings, 0, std::cout, std::cerr);
                             platform::web::ReportScriptEnd(status, status == 0 ? std::string() : run->engine->quitReason());
                           });
}
