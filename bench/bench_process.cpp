// Whole-process runs of the game with their peak memory: a 30-minute sleep at 60 frames a
// second and a whole session, headless; and the windowed game idling on the home screen, whose
// share of one core is sampled over several seconds once the scene takes input.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "nappet_runs.h"

namespace {

using bench_support::ProcessResult;

// Runs a script from a fresh save; the iteration time is the whole run.
void RunScript(benchmark::State& _state, const std::string& _scriptPath) {
  bench_support::TempFolder work("nappet-bench-process");
  bench_support::ProcessTally tally;
  for (auto _ : _state) {
    std::filesystem::remove_all(work.path() / "save");
    std::vector<std::string> args = bench_support::NappetArgs(true, work.path() / "save");
    args.emplace_back("--script");
    args.push_back(_scriptPath);
    const ProcessResult r = bench_support::RunProcess(args);
    if (r.exitStatus != 0) {
      _state.SkipWithError(("the script failed: " + r.errorTail).c_str());
      return;
    }
    tally.Add(r);
    _state.SetIterationTime(r.wallSeconds);
  }
  tally.Report(_state);
}

void BM_HeadlessSleepThirtyMinutes(benchmark::State& _state) {
  bench_support::TempFolder work("nappet-bench-sleep-process");
  const std::string script = work.Write("sleep.txt",
                                        "until-active Prologue 600\n"
                                        "debug-user tutorialState 2\n"
                                        "debug-scene MainGame\n"
                                        "until-active MainGame 600\n"
                                        "seconds 1.5\n"
                                        "expect-state sleep.sceneState \"FREE\"\n"
                                        "slider SliderTimeLimit 6\n"
                                        "tap TimerStartButton\n"
                                        "frames 3\n"
                                        "expect-state sleep.isSleep true\n"
                                        "seconds 1800\n"
                                        "until-active MsgWinSuccess 900\n"
                                        "expect-state sleep.isSuccess true\n"
                                        "quit\n");
  RunScript(_state, script);
}
BENCHMARK(BM_HeadlessSleepThirtyMinutes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HeadlessFullSession(benchmark::State& _state) { RunScript(_state, NAPPET_BENCH_SCRIPTS "/full_game.txt"); }
BENCHMARK(BM_HeadlessFullSession)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Seconds the windowed game runs on the home screen before and while its CPU time is sampled.
constexpr double SETTLE_SECONDS = 1.5;
constexpr double SAMPLE_SECONDS = 5.0;

// The iteration time is the sampled span; "cpu_pct" is the game's CPU time over it in percent of
// one core. Needs a display: `make bench` runs the benchmarks under Xvfb when there is none.
void BM_WindowedHomeCpu(benchmark::State& _state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    _state.SkipWithError("no display (run under Xvfb: xvfb-run -a)");
    return;
  }
  bench_support::TempFolder work("nappet-bench-windowed");
  const auto prepared = work.path() / "prepared";
  std::string why;
  if (!bench_support::PrepareReturningPlayer(work, prepared, why)) {
    _state.SkipWithError(why.c_str());
    return;
  }
  std::vector<std::string> env;
  // Machines that run benchmarks seldom have a sound card; the dummy device still mixes.
  if (!std::getenv("SDL_AUDIODRIVER")) env.emplace_back("SDL_AUDIODRIVER=dummy");
  bench_support::ProcessTally tally;
  double percent = 0.0;
  for (auto _ : _state) {
    bench_support::FreshCopy(prepared, work.path() / "save");
    double sampledWall = 0.0;
    double sampledCpu = -1.0;
    auto sample = [&](pid_t _pid) {
      std::this_thread::sleep_for(std::chrono::duration<double>(SETTLE_SECONDS));
      const auto t0 = bench_support::Clock::now();
      const auto c0 = bench_support::ProcessCpuSeconds(_pid);
      std::this_thread::sleep_for(std::chrono::duration<double>(SAMPLE_SECONDS));
      const auto c1 = bench_support::ProcessCpuSeconds(_pid);
      sampledWall = std::chrono::duration<double>(bench_support::Clock::now() - t0).count();
      if (c0 && c1) sampledCpu = *c1 - *c0;
      ::kill(_pid, SIGTERM);
    };
    const ProcessResult r =
        bench_support::RunProcess(bench_support::NappetArgs(false, work.path() / "save", bench_support::RUN_CLOCK),
                                  bench_support::HOME_TAKES_INPUT, sample, env);
    if (!r.markerSeconds) {
      _state.SkipWithError(("the windowed home scene never took input: " + r.errorTail).c_str());
      return;
    }
    if (sampledCpu < 0.0 || sampledWall <= 0.0) {
      _state.SkipWithError("the game's CPU time could not be read from /proc");
      return;
    }
    if (r.exitStatus != 0) {
      _state.SkipWithError(("the windowed game did not end cleanly: " + r.errorTail).c_str());
      return;
    }
    percent = 100.0 * sampledCpu / sampledWall;
    tally.Add(r);
    _state.SetIterationTime(sampledWall);
  }
  _state.counters["cpu_pct"] = percent;
  tally.Report(_state);
}
BENCHMARK(BM_WindowedHomeCpu)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

}  // namespace
