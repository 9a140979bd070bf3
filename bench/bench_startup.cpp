// Whole-process start-up, headless: from exec to the boot's GAME state for a new player, and
// from exec to the home scene's first frame that takes input for a returning one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "nappet_runs.h"

namespace {

using bench_support::ProcessResult;

void BM_HeadlessStartToGame(benchmark::State& _state) {
  bench_support::TempFolder work("nappet-bench-startup");
  const std::string script = work.Write(
      "boot.txt", "until-active Prologue 600\nexpect-state boot \"BUILD_SCENE\"\nframes 2\nexpect-state boot \"GAME\"\nquit\n");
  bench_support::ProcessTally tally;
  for (auto _ : _state) {
    std::vector<std::string> args = bench_support::NappetArgs(true, work.path() / "save");
    std::filesystem::remove_all(work.path() / "save");
    args.emplace_back("--script");
    args.push_back(script);
    const ProcessResult r = bench_support::RunProcess(args);
    if (r.exitStatus != 0) {
      _state.SkipWithError(("the start-up script failed: " + r.errorTail).c_str());
      return;
    }
    tally.Add(r);
    _state.SetIterationTime(r.wallSeconds);
  }
  tally.Report(_state);
}
BENCHMARK(BM_HeadlessStartToGame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The time is the moment the home scene's log line arrives on the pipe: the process start, the
// boot, the scene's load and its pre-build, with nothing of the run after it.
void BM_HeadlessStartToHomeInput(benchmark::State& _state) {
  bench_support::TempFolder work("nappet-bench-home-start");
  const auto prepared = work.path() / "prepared";
  std::string why;
  if (!bench_support::PrepareReturningPlayer(work, prepared, why)) {
    _state.SkipWithError(why.c_str());
    return;
  }
  const std::string script = work.Write("home.txt", "until-active MainGame 1200\nseconds 3\nquit\n");
  bench_support::ProcessTally tally;
  for (auto _ : _state) {
    bench_support::FreshCopy(prepared, work.path() / "save");
    std::vector<std::string> args = bench_support::NappetArgs(true, work.path() / "save", bench_support::RUN_CLOCK);
    args.emplace_back("--script");
    args.push_back(script);
    const ProcessResult r = bench_support::RunProcess(args, bench_support::HOME_TAKES_INPUT);
    if (r.exitStatus != 0 || !r.markerSeconds) {
      _state.SkipWithError(("the home scene never took input: " + r.errorTail).c_str());
      return;
    }
    tally.Add(r);
    _state.SetIterationTime(*r.markerSeconds);
  }
  tally.Report(_state);
}
BENCHMARK(BM_HeadlessStartToHomeInput)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The floor of the start above, timed the same way: a process that brings up SDL's video, opens
// the fonts and reads every data file, then writes its line (floors/floor_startup.cpp).
void BM_StartupFloor(benchmark::State& _state) {
  bench_support::ProcessTally tally;
  for (auto _ : _state) {
    const ProcessResult r = bench_support::RunProcess({NAPPET_FLOOR_STARTUP, NAPPET_BUILD_DATA_DIR}, "floor: ready");
    if (r.exitStatus != 0 || !r.markerSeconds) {
      _state.SkipWithError(("the floor program failed: " + r.errorTail).c_str());
      return;
    }
    tally.Add(r);
    _state.SetIterationTime(*r.markerSeconds);
  }
  tally.Report(_state);
}
BENCHMARK(BM_StartupFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
