// The nappet executable: reads the options, picks the platform and runs the frame loop.
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run.h"
#include "app/version.h"
#include "engine/codec_libraries.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "game/game_module.h"
#include "game/save/save_store.h"
#include "game/save/save_transfer.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/desktop_notices.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/portal_file_dialog.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/window_placement.h"

namespace {

constexpr unsigned QUIT_GRACE_SECONDS = 5;

volatile std::sig_atomic_t s_quitSignal = 0;

// Asks the loop to end; should a frame be stuck in a call that does not return (a file on a dead
// mount), the alarm's default action ends the process a few seconds later all the same.
void OnSignal(int) {
  s_quitSignal = 1;
  ::alarm(QUIT_GRACE_SECONDS);
}

void InstallQuitSignals() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking call returns with EINTR instead of waiting on after the signal.
  action.sa_flags = 0;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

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
    std::cout << app::VersionText(NAPPET_VERSION_TEXT);
    return 0;
  }
  const std::string dataDir = opts.dataDir.empty() ? app::DefaultDataDir() : opts.dataDir;
  const std::string saveDir = opts.saveDir.empty() ? app::DefaultSaveDir() : opts.saveDir;
  // Moving progress between machines runs without a window or the game: one line says what
  // was done or why nothing was.
  if (!opts.exportFile.empty() || !opts.importFile.empty()) {
    const game::SaveTransfer transfer(dataDir, saveDir, NAPPET_VERSION_TEXT);
    const game::SaveTransferResult r =
        opts.exportFile.empty() ? transfer.Import(opts.importFile) : transfer.Export(opts.exportFile);
    (r.ok ? std::cout : std::cerr) << "nappet: " << r.message << "\n";
    return r.ok ? 0 : 1;
  }
  InstallQuitSignals();
  // libzip and libcrypto are opened, the fonts found and the save cipher made while the game
  // starts; their first users wait for them. The libraries first: the first asset bundle needs
  // them soonest, and the cipher waits for libcrypto. A headless run draws nothing until its
  // first screenshot, whose renderer looks the fonts up then: its start does not share the
  // processor with fontconfig's reading of its configuration.
  engine::StartCodecLibraries();
  if (!opts.headless) platform::sdl::StartFontLookup();
  game::StringCryptioner::StartPreparation();

  engine::EngineOptions eo;
  eo.folders.readOnly = dataDir;
  eo.folders.writable = saveDir;
  // The desktop keeps logs apart from saves; a run given its own save folder keeps its log there.
  if (opts.saveDir.empty()) eo.logFile = app::DefaultLogFile();
  eo.virtualClock = opts.headless;
  eo.clockStart = opts.clockTicks;
  eo.hasSeed = opts.seed.has_value();
  eo.seed = opts.seed.value_or(0);

  std::unique_ptr<engine::Platform> platform;
  if (opts.headless) {
    // Its renderer serves only screenshots: it is made for the first one.
    platform = std::make_unique<platform::headless::HeadlessPlatform>([]() -> std::unique_ptr<engine::RenderBackend> {
      std::string rendererError;
      auto renderer = platform::sdl::CreateOffscreenRenderer(&rendererError);
      if (!renderer) engine::Log::Warning("screenshots are not available: {}", rendererError);
      return renderer;
    });
  } else {
    platform = std::make_unique<platform::sdl::SdlPlatform>(
        platform::sdl::SdlPlatformSettings{.placementFile = platform::sdl::WindowPlacementPath(),
                                           .graphicsDeviceFolder = platform::sdl::GRAPHICS_DEVICE_FOLDER});
  }

  engine::Engine engine(std::move(eo));
  game::RegisterGame(engine);
  if (!platform->Initialize(engine, &error)) {
    std::cerr << "nappet: " << error << "\n";
    return 1;
  }
  // Headless runs never open a sound device; they keep sound time and record what played.
  if (opts.headless)
    engine.SetAudioBackend(std::make_unique<platform::headless::HeadlessAudio>());
  else
    engine.SetAudioBackend(std::make_unique<platform::sdl::SdlAudio>());
  // The desktop's own file dialog, through its portal; headless runs answer from the script.
  if (!opts.headless) engine.SetFileDialogs(platform::sdl::MakePortalFileDialogs());
  // The end of a rest while the window is not in front: the desktop's notification and the
  // window's urgency hint. Headless runs keep the quiet stand-in (the game is always in front).
  if (!opts.headless) {
    auto* sdl = static_cast<platform::sdl::SdlPlatform*>(platform.get());
    engine.SetNotices(platform::sdl::MakeDesktopNotices([sdl] { return sdl->windowId(); },
                                                        {.appName = "Nappet",
                                                         .icon = engine::JoinPath(engine.folders().readOnly, "Resources/icon/nappet_icon.png")}));
  }
  if (!engine.Initialize(&error)) {
    std::cerr << "nappet: " << error << "\n";
    platform->Shutdown();
    return 1;
  }

  // The window closing, the game quitting, the script's end and a signal all end here, where
  // the preferences are flushed and the platform closes.
  app::RunSettings run;
  run.script = opts.script;
  run.frames = opts.frames;
  run.draw = !opts.headless;
  run.printState = opts.printState;
  run.quitSignal = &s_quitSignal;
  return app::Run(engine, *platform, run, std::cout, std::cerr);
}
