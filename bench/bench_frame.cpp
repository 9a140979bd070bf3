// The cost of one frame of the booted world, headless.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/engine.h"

#include "booted_world.h"

namespace {

void BM_BootedWorldFrame(benchmark::State& _state) {
  bench_support::BootedWorld world("nappet-bench-frame");
  if (!world.error().empty()) {
    _state.SkipWithError(world.error().c_str());
    return;
  }
  for (auto _ : _state) world.Frame();
}
BENCHMARK(BM_BootedWorldFrame);

// The floor of a frame: the engine's own frame over a world scene with nothing in it.
void BM_EngineFrameNothingLoaded(benchmark::State& _state) {
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "nappet-bench-empty-data";
  std::filesystem::create_directories(data / "scenes");
  std::ofstream(data / "scenes" / "World.json") << R"({"objects": []})";
  engine::EngineOptions o;
  o.folders = {.readOnly = data.string(), .writable = {}};
  o.virtualClock = true;
  o.logFile.clear();
  {
    engine::Engine e(o);
    std::string error;
    if (!e.Initialize(&error)) {
      _state.SkipWithError(error.c_str());
    } else {
      for (auto _ : _state) e.RunFrame(1.0f / 60.0f);
    }
  }
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_EngineFrameNothingLoaded);

}  // namespace
