// Drawing a whole booted screen with the software renderer offscreen at 720 x 1280, as the
// headless screenshots do: the free home screen, shown through the game's own `debug-scene`
// command.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "booted_world.h"
#include "engine/draw_list.h"
#include "game/save/game_data_utility.h"
#include "platform/sdl/offscreen.h"

namespace {

// The booted world showing MainGame once its fades have settled; empty error when it got there.
std::string ShowMainGame(bench_support::BootedWorld& _world) {
  if (!_world.error().empty()) return _world.error();
  engine::Engine& e = _world.engine();
  const engine::Engine::ScriptCommandDef* command = e.FindScriptCommand("debug-scene");
  if (!command) return "the game has no debug-scene command";
  // A player past the first help, so that the screen is the free home screen itself.
  game::GameDataUtility::SetTutorialState(game::TutorialState::MAIN_HELP_WIN_END);
  std::string what;
  if (!command->run({"MainGame"}, what)) return "debug-scene MainGame: " + what;
  const auto shown = [&] {
    const std::vector<std::string> scenes = e.world().ContentSceneNames();
    return scenes == std::vector<std::string>{"MainGame"} && e.world().Find("MainGame") != nullptr;
  };
  for (int i = 0; i < 600 && !shown(); ++i) _world.Frame();
  if (!shown()) return "MainGame never showed";
  // Two seconds more: fades in and first motions are done, as a player would see the screen.
  for (int i = 0; i < 120; ++i) _world.Frame();
  return {};
}

// The list as it was before the home camera: its commands drawn straight, without targets or
// an outline (for the outline's cost beside the same screen in the same run).
void WithoutCameras(engine::DrawList& _list) {
  std::erase_if(_list.commands, [](const engine::DrawCommand& _c) {
    return _c.kind == engine::DrawCommand::Kind::CAMERA_BEGIN || _c.kind == engine::DrawCommand::Kind::CAMERA_END;
  });
  _list.cameras.clear();
}

void DrawHomeScreen(benchmark::State& _state, bool _cameras) {
  bench_support::BootedWorld world("nappet-bench-draw");
  if (const std::string error = ShowMainGame(world); !error.empty()) {
    _state.SkipWithError(error.c_str());
    return;
  }
  std::string error;
  std::unique_ptr<platform::sdl::SdlRenderer> renderer = platform::sdl::CreateOffscreenSdlRenderer(&error);
  if (!renderer) {
    _state.SkipWithError(error.c_str());
    return;
  }
  engine::DrawList list;
  // The first frame decodes the textures and lays out the text, once per run of the game.
  engine::BuildDrawList(world.engine().world(), list);
  if (!_cameras) WithoutCameras(list);
  renderer->Draw(list);
  for (auto _ : _state) {
    engine::BuildDrawList(world.engine().world(), list);
    if (!_cameras) WithoutCameras(list);
    renderer->Draw(list);
  }
  _state.counters["commands"] = static_cast<double>(list.commands.size());
  _state.counters["textRendered"] = static_cast<double>(renderer->stats().textRendered);
}

void BM_DrawHomeScreenSoftware(benchmark::State& _state) { DrawHomeScreen(_state, true); }
void BM_DrawHomeScreenSoftwareWithoutCameras(benchmark::State& _state) { DrawHomeScreen(_state, false); }
BENCHMARK(BM_DrawHomeScreenSoftware)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawHomeScreenSoftwareWithoutCameras)->Unit(benchmark::kMillisecond);

// The engine's part of it: the draw list of the same screen, without pixels.
void BM_BuildHomeScreenDrawList(benchmark::State& _state) {
  bench_support::BootedWorld world("nappet-bench-draw-list");
  if (const std::string error = ShowMainGame(world); !error.empty()) {
    _state.SkipWithError(error.c_str());
    return;
  }
  engine::DrawList list;
  for (auto _ : _state) {
    engine::BuildDrawList(world.engine().world(), list);
    benchmark::DoNotOptimize(list.commands.data());
  }
  _state.counters["commands"] = static_cast<double>(list.commands.size());
}
BENCHMARK(BM_BuildHomeScreenDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
