// Building a displayed anima with its panel once the builder's caches are warm: how long the
// build call takes until the model, effects, panel and frame are all attached.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <utility>

#include "booted_world.h"
#include "game/anima/anima_builder.h"
#include "game/anima/base_anima.h"
#include "game/scenes/game_utility.h"

namespace {

void BM_BuildAnimaWithPanelWarmCache(benchmark::State& _state) {
  bench_support::BootedWorld world("nappet-bench-anima");
  if (!world.error().empty()) {
    _state.SkipWithError(world.error().c_str());
    return;
  }
  engine::Engine& e = world.engine();
  game::AnimaBuilder* builder = game::GameUtility::GetAnimaBuilder();
  if (!builder) {
    _state.SkipWithError("no AnimaBuilder");
    return;
  }
  // Warm the caches: one build of the species with its panel, run to its end.
  auto build = [&] {
    game::BaseAnima* anima = builder->BuildByAnimaID(30);
    engine::GameObject* panel = builder->BuildAnimaPanel(anima->GetAnimaRootObj());
    return std::pair{anima, panel};
  };
  auto [warmAnima, warmPanel] = build();
  for (int i = 0; i < 120 && !(warmAnima->IsBuild() && warmPanel->childCount() == 2); ++i) e.RunFrame(1.0f / 60.0f);
  if (!warmAnima->IsBuild()) {
    _state.SkipWithError("the first build never finished");
    return;
  }
  e.world().Destroy(warmAnima->GetAnimaRootObj());
  e.RunFrame(1.0f / 60.0f);

  int framesNeeded = 0;
  for (auto _ : _state) {
    auto [anima, panel] = build();
    int frames = 0;
    while (!(anima->IsBuild() && panel->childCount() == 2) && frames < 10) {
      e.RunFrame(1.0f / 60.0f);
      ++frames;
    }
    framesNeeded = std::max(framesNeeded, frames);
    _state.PauseTiming();
    e.world().Destroy(anima->GetAnimaRootObj());
    e.RunFrame(1.0f / 60.0f);
    _state.ResumeTiming();
  }
  // Frames run after the build call before everything was attached (0: within the call).
  _state.counters["frames_after_call"] = framesNeeded;
}
BENCHMARK(BM_BuildAnimaWithPanelWarmCache)->Unit(benchmark::kMicrosecond);

}  // namespace
