// The core loop's cost: a whole 30-minute sleep at 60 frames a second (108,000 frames, with the
// count-down, the chat, the bar and the anima running each frame), and one frame of the home
// scene while its anima sleeps.
#include <benchmark/benchmark.h>

#include <string>

#include "booted_world.h"
#include "engine/ui.h"
#include "game/save/game_data_utility.h"
#include "game/sleep/main_game.h"
#include "game/sleep/sleep_manager.h"

namespace {

// The home scene entered past its first help, with a sleep of `_sliderSteps` x 5 minutes begun.
// False with the reason in `_why` when the scene did not come up.
bool StartSleep(bench_support::BootedWorld& _w, float _sliderSteps, std::string& _why) {
  engine::Engine& e = _w.engine();
  game::GameDataUtility::SetTutorialState(game::TutorialState::MAIN_HELP_WIN_END);
  std::string what;
  if (!e.FindScriptCommand("debug-scene")->run({"MainGame"}, what)) {
    _why = what;
    return false;
  }
  game::MainGame* main = nullptr;
  for (int i = 0; i < 600; ++i) {
    _w.Frame();
    engine::GameObject* root = e.world().Find("MainGame");
    main = root ? root->GetComponent<game::MainGame>() : nullptr;
    if (main && main->IsSceneStateFree()) break;
  }
  if (!main || !main->IsSceneStateFree()) {
    _why = "the home scene never reached its free state";
    return false;
  }
  e.world().Find("SliderTimeLimit")->GetComponent<engine::Slider>()->SetValue(_sliderSteps);
  main->BeginSleep();
  _w.Frame();
  _w.Frame();
  return true;
}

void BM_SleepThirtyMinutesAt60Fps(benchmark::State& _state) {
  for (auto _ : _state) {
    _state.PauseTiming();
    bench_support::BootedWorld w("nappet_bench_sleep");
    std::string why = w.error();
    if (!why.empty() || !StartSleep(w, 6.0f, why)) {
      _state.SkipWithError(why.c_str());
      return;
    }
    const auto* sleep = w.engine().world().Find("MainGame")->GetComponent<game::SleepManager>();
    const int writesBefore = w.engine().prefs().writeCount();
    _state.ResumeTiming();
    long frames = 0;
    while (sleep->IsSleeping() && frames < 200000) {
      w.Frame();
      ++frames;
    }
    _state.PauseTiming();
    if (!sleep->IsSleepSuccess()) _state.SkipWithError("the sleep did not succeed");
    _state.counters["frames"] = static_cast<double>(frames);
    // Each rewrite of the preferences file syncs the file and its folder.
    const int writes = w.engine().prefs().writeCount() - writesBefore;
    _state.counters["prefs_writes"] = writes;
    _state.counters["prefs_fsyncs"] = 2.0 * writes;
    _state.ResumeTiming();
  }
}
BENCHMARK(BM_SleepThirtyMinutesAt60Fps)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HomeFrameDuringSleep(benchmark::State& _state) {
  bench_support::BootedWorld w("nappet_bench_sleep_frame");
  std::string why = w.error();
  if (!why.empty() || !StartSleep(w, 24.0f, why)) {
    _state.SkipWithError(why.c_str());
    return;
  }
  for (int i = 0; i < 120; ++i) w.Frame();  // past the start show
  for (auto _ : _state) w.Frame();
}
BENCHMARK(BM_HomeFrameDuringSleep)->Unit(benchmark::kMicrosecond);

}  // namespace
