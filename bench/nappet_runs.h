// The nappet executable run whole for benchmarks: the arguments every headless run shares, and a
// save folder prepared once for a returning player whose boot goes straight to the home scene.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "process_run.h"

namespace bench_support {

// The log line the home scene writes on the first frame a player can act on.
inline constexpr const char* HOME_TAKES_INPUT = "MainGame: the home scene takes input";

// The clock when the records are prepared, and the later one of the runs that reuse them (a
// clock behind the last run is reported and not counted, which is not the path to measure).
inline constexpr const char* PREPARE_CLOCK = "2026-01-05T10:00:00";
inline constexpr const char* RUN_CLOCK = "2026-01-05T12:00:00";

// A fixed clock and seed, as the scenario scripts use, so runs repeat.
inline std::vector<std::string> NappetArgs(bool _headless, const std::filesystem::path& _save,
                                           const char* _clock = PREPARE_CLOCK) {
  std::vector<std::string> args = {NAPPET_EXE};
  if (_headless) args.emplace_back("--headless");
  for (const std::string& a :
       {std::string("--data-dir"), std::string(NAPPET_BUILD_DATA_DIR), std::string("--save-dir"), _save.string(),
        std::string("--clock"), std::string(_clock), std::string("--seed"), std::string("7")}) {
    args.push_back(a);
  }
  return args;
}

// Fills `_save` with the records of a player past the first help who owns the first anima.
// False with the reason in `_why`.
inline bool PrepareReturningPlayer(const TempFolder& _work, const std::filesystem::path& _save, std::string& _why) {
  std::filesystem::remove_all(_save);
  std::filesystem::create_directories(_save);
  const std::string script = _work.Write("prepare.txt",
                                         "until-active Prologue 600\n"
                                         "debug-user tutorialState 2\n"
                                         "debug-scene MainGame\n"
                                         "until-active MainGame 600\n"
                                         "seconds 1\n"
                                         "expect-state sleep.sceneState \"FREE\"\n"
                                         "quit\n");
  std::vector<std::string> args = NappetArgs(true, _save);
  args.emplace_back("--script");
  args.push_back(script);
  const ProcessResult r = RunProcess(args);
  if (r.exitStatus != 0) {
    _why = "preparing the returning player failed: " + r.errorTail;
    return false;
  }
  return true;
}

// A copy of the prepared records, so every run starts from the same save.
inline void FreshCopy(const std::filesystem::path& _from, const std::filesystem::path& _to) {
  std::filesystem::remove_all(_to);
  std::filesystem::copy(_from, _to, std::filesystem::copy_options::recursive);
}

// What the runs of one repetition leave beside their time: the largest peak memory, and the
// children's own CPU seconds per run (user + system), which a busy machine inflates less than
// the wall time.
struct ProcessTally {
  double peakMiB = 0.0;
  double cpuSeconds = 0.0;
  int runs = 0;
  void Add(const ProcessResult& _r) {
    peakMiB = std::max(peakMiB, _r.peakRssMiB);
    cpuSeconds += _r.cpuSeconds;
    ++runs;
  }
  void Report(benchmark::State& _state) const {
    _state.counters["peak_MiB"] = peakMiB;
    if (runs > 0) _state.counters["child_cpu_s"] = cpuSeconds / runs;
  }
};

}  // namespace bench_support
