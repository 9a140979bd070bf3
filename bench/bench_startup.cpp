// Whole-process start-up, headless: from exec to the boot's GAME state for a new player, and
// from exec to the home scene's first frame that takes input for a returning one, beside its
// floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "nappet_runs.h"
#include "platform/sdl/sdl_renderer.h"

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

// The start to the home scene's first frame that takes input, and its floor (a process that
// brings up SDL's video, opens the fonts and reads every data file, then writes its line:
// floors/floor_startup.cpp), are measured as pairs so that what the machine does meanwhile
// weighs on both alike:
// - every repetition is one pair, the floor and the game one after the other, the order turned
//   round each time; the figures are the medians over the repetitions;
// - both run with the same environment: SDL's offscreen video and dummy sound drivers, whatever
//   the shell has (under a display the floor would otherwise connect to it, which the headless
//   game never does), and the floor opens the very font files the game finds;
// - before the first pair, one untimed pair brings every library and data file into the file
//   cache, so no figure pays for a cold cache that the others do not.
// Each time is the moment the marker line arrives on the pipe: the process start, and for the
// game the boot, the scene's load and its pre-build, with nothing of the run after it.
// BM_HeadlessStartToHomeInput reports the game's time with the floor's as "floor_ms" and the
// pair's ratio as "floor_ratio"; BM_StartupFloor runs pairs of its own and reports the floor's.
constexpr int STARTUP_PAIRS = 25;

struct StartupPair {
  double floorSeconds = 0.0;
  double gameSeconds = 0.0;
  bench_support::ProcessResult game;
};

class StartupPairs {
 public:
  // False with the reason when the returning player's records cannot be made.
  bool Prepare(std::string& _why) {
    if (m_prepared) return true;
    if (!bench_support::PrepareReturningPlayer(m_work, m_work.path() / "prepared", _why)) return false;
    m_script = m_work.Write("home.txt", "until-active MainGame 1200\nseconds 3\nquit\n");
    std::string fontError;
    if (!platform::sdl::LocateFontFiles(m_fonts, &fontError)) {
      _why = "the fonts: " + fontError;
      return false;
    }
    m_prepared = true;
    StartupPair warm;
    return Run(warm, _why);
  }

  // One pair, floor first or game first by turns. False with the reason when either fails.
  bool Run(StartupPair& _pair, std::string& _why) {
    const bool floorFirst = (m_runs++ % 2) == 0;
    return floorFirst ? RunFloor(_pair, _why) && RunGame(_pair, _why) : RunGame(_pair, _why) && RunFloor(_pair, _why);
  }

 private:
  bool RunFloor(StartupPair& _pair, std::string& _why) {
    const bench_support::ProcessResult r = bench_support::RunProcess(
        {NAPPET_FLOOR_STARTUP, NAPPET_BUILD_DATA_DIR, m_fonts.regular, m_fonts.bold}, "floor: ready", {}, Environment());
    if (r.exitStatus != 0 || !r.markerSeconds) {
      _why = "the floor program failed: " + r.errorTail;
      return false;
    }
    _pair.floorSeconds = *r.markerSeconds;
    return true;
  }

  bool RunGame(StartupPair& _pair, std::string& _why) {
    bench_support::FreshCopy(m_work.path() / "prepared", m_work.path() / "save");
    std::vector<std::string> args = bench_support::NappetArgs(true, m_work.path() / "save", bench_support::RUN_CLOCK);
    args.emplace_back("--script");
    args.push_back(m_script);
    bench_support::ProcessResult r = bench_support::RunProcess(args, bench_support::HOME_TAKES_INPUT, {}, Environment());
    if (r.exitStatus != 0 || !r.markerSeconds) {
      _why = "the home scene never took input: " + r.errorTail;
      return false;
    }
    _pair.gameSeconds = *r.markerSeconds;
    _pair.game = std::move(r);
    return true;
  }

  static std::vector<std::string> Environment() { return {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}; }

  bench_support::TempFolder m_work{"nappet-bench-home-start"};
  std::string m_script;
  platform::sdl::FontFiles m_fonts;
  bool m_prepared = false;
  long m_runs = 0;
};

StartupPairs& SharedStartupPairs() {
  static StartupPairs s_pairs;
  return s_pairs;
}

void RunStartupPair(benchmark::State& _state, bool _reportGame) {
  std::string why;
  if (!SharedStartupPairs().Prepare(why)) {
    _state.SkipWithError(why.c_str());
    return;
  }
  bench_support::ProcessTally tally;
  StartupPair pair;
  for (auto _ : _state) {
    if (!SharedStartupPairs().Run(pair, why)) {
      _state.SkipWithError(why.c_str());
      return;
    }
    _state.SetIterationTime(_reportGame ? pair.gameSeconds : pair.floorSeconds);
  }
  if (_reportGame) {
    tally.Add(pair.game);
    tally.Report(_state);
    _state.counters["floor_ms"] = pair.floorSeconds * 1e3;
    _state.counters["floor_ratio"] = pair.gameSeconds / pair.floorSeconds;
  } else {
    _state.counters["game_ms"] = pair.gameSeconds * 1e3;
  }
}

void BM_HeadlessStartToHomeInput(benchmark::State& _state) { RunStartupPair(_state, true); }
BENCHMARK(BM_HeadlessStartToHomeInput)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(STARTUP_PAIRS)
    ->ReportAggregatesOnly(true);

void BM_StartupFloor(benchmark::State& _state) { RunStartupPair(_state, false); }
BENCHMARK(BM_StartupFloor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(STARTUP_PAIRS)
    ->ReportAggregatesOnly(true);

}  // namespace
