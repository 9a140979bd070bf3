// The cost of one frame of the booted world, headless.
#include <benchmark/benchmark.h>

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

}  // namespace
