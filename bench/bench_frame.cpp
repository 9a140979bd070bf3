// The cost of one frame of the booted world, headless.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/engine.h"
#include "game/foundation/game_world.h"
#include "game/game_module.h"

namespace {

void BM_BootedWorldFrame(benchmark::State& _state) {
  const auto save = std::filesystem::temp_directory_path() / "nappet-bench-frame";
  std::filesystem::remove_all(save);
  engine::EngineOptions o;
  o.folders = {.readOnly = NAPPET_BUILD_DATA_DIR, .writable = save.string()};
  o.virtualClock = true;
  o.logFile.clear();
  engine::Engine e(o);
  game::RegisterGame(e);
  std::string error;
  if (!e.Initialize(&error)) {
    _state.SkipWithError(error.c_str());
    return;
  }
  auto* gw = e.world().Find("GameWorld")->GetComponent<game::GameWorld>();
  for (int i = 0; i < 200 && gw->state() != game::GameWorld::State::GAME; ++i) e.RunFrame(1.0f / 60.0f);
  for (auto _ : _state) e.RunFrame(1.0f / 60.0f);
  std::filesystem::remove_all(save);
}
BENCHMARK(BM_BootedWorldFrame);

}  // namespace
