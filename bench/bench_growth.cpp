// The growth rules: what a sleep's experience does to an anima's level (one row of the species'
// curve per level climbed) and the score of a sleep.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "game/anima/base_anima.h"
#include "game/data/gds_anima_data.h"
#include "game/save/game_data_utility.h"
#include "game/sleep/sleep_reward.h"

namespace {

constexpr uint32_t SPECIES_ID = 30;

// Species 30 at level 1 with pending experience for `_state.range(0)` levels (a whole climb to
// the top when that is more than the curve holds).
void BM_GrowthSimulateExp(benchmark::State& _state) {
  if (!game::GameDataUtility::CreateGDSInstance(NAPPET_BUILD_DATA_DIR)) {
    _state.SkipWithError(game::GameDataUtility::GetLastError().c_str());
    return;
  }
  game::BaseAnima anima;
  anima.m_RefGDSAnimaData = game::GameDataUtility::GetAnimaData()->SearchData(SPECIES_ID);
  if (!anima.m_RefGDSAnimaData) {
    _state.SkipWithError("no species row for the benchmark's anima");
    return;
  }
  anima.m_level = 1;
  const auto levels = static_cast<uint32_t>(_state.range(0));
  uint32_t pending = 0;
  for (uint32_t lv = 1; lv <= levels && lv < anima.GetMaxLevel(); ++lv) pending += anima.GetNextLevelExp(lv);
  anima.m_preExp = pending;
  uint32_t reached = 0;
  for (auto _ : _state) {
    const auto [level, exp] = anima.SimulateAddPreExp(false, false, 0);
    benchmark::DoNotOptimize(exp);
    reached = level;
  }
  _state.counters["level_reached"] = reached;
}
BENCHMARK(BM_GrowthSimulateExp)->Arg(3)->Arg(1000)->Unit(benchmark::kNanosecond);

void BM_SleepScore(benchmark::State& _state) {
  uint32_t settingTime = 1800;
  for (auto _ : _state) {
    benchmark::DoNotOptimize(settingTime);
    benchmark::DoNotOptimize(game::CalcSleepScore(settingTime, 12, 7));
  }
}
BENCHMARK(BM_SleepScore);

}  // namespace
