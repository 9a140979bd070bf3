// The windowed game at rest, beside its floor measured in the same run: the CPU share of one
// core and the peak memory of the game idling on the home screen and during a rest, at three
// window sizes (the first size, a larger window, a maximised one on a tall screen), against a
// bare SDL window of the same size that presents a frame and wakes 60 times a second
// (floor_window.cpp). Needs a display: `make bench` runs under Xvfb when there is none.
//
// Counters: cpu_pct and peak_MiB of the game, floor_cpu_pct and floor_peak_MiB of the floor,
// cpu_x_floor and peak_x_floor their ratios. The library's medians over the repetitions are the
// figures; the machine may be busy with other work, so only the processes' own CPU time counts.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "nappet_runs.h"

namespace {

using bench_support::ProcessResult;

// Seconds after the marker before sampling starts, and the sampled span.
constexpr double HOME_SETTLE_SECONDS = 1.5;
constexpr double REST_SETTLE_SECONDS = 5.0;
constexpr double SAMPLE_SECONDS = 5.0;

struct Sample {
  double cpuPercent = 0.0;
  double peakMiB = 0.0;
  std::string error;  // empty when the sample is good
};

// Runs `_args` until `_marker`, waits `_settle` seconds, samples the CPU time over
// SAMPLE_SECONDS and ends the process.
Sample SampleProcess(const std::vector<std::string>& _args, const std::string& _marker, double _settle) {
  std::vector<std::string> env;
  if (!std::getenv("SDL_AUDIODRIVER")) env.emplace_back("SDL_AUDIODRIVER=dummy");
  double wall = 0.0;
  double cpu = -1.0;
  auto sample = [&](pid_t _pid) {
    std::this_thread::sleep_for(std::chrono::duration<double>(_settle));
    const auto t0 = bench_support::Clock::now();
    const auto c0 = bench_support::ProcessCpuSeconds(_pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(SAMPLE_SECONDS));
    const auto c1 = bench_support::ProcessCpuSeconds(_pid);
    wall = std::chrono::duration<double>(bench_support::Clock::now() - t0).count();
    if (c0 && c1) cpu = *c1 - *c0;
    ::kill(_pid, SIGTERM);
  };
  const ProcessResult r = bench_support::RunProcess(_args, _marker, sample, env, 120.0);
  Sample s;
  if (!r.markerSeconds) {
    s.error = "the window never reached '" + _marker + "': " + r.errorTail;
  } else if (cpu < 0.0 || wall <= 0.0) {
    s.error = "the process ended before its CPU time was sampled: " + r.errorTail;
  } else {
    s.cpuPercent = 100.0 * cpu / wall;
    s.peakMiB = r.peakRssMiB;
  }
  return s;
}

// The window's size comes from the placement file the game reads at start.
void PlaceWindow(const std::filesystem::path& _config, int _width, int _height) {
  std::filesystem::create_directories(_config / "nappet");
  std::ofstream(_config / "nappet" / "window.json")
      << "{\"x\": 0, \"y\": 0, \"width\": " << _width << ", \"height\": " << _height << "}\n";
}

// Keeps the windowed runs' placement in a folder of the benchmark's own for its duration.
class ScopedConfigHome {
 public:
  explicit ScopedConfigHome(const std::filesystem::path& _path) {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) m_old = old;
    ::setenv("XDG_CONFIG_HOME", _path.c_str(), 1);
  }
  ~ScopedConfigHome() {
    if (m_old)
      ::setenv("XDG_CONFIG_HOME", m_old->c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
  }
  ScopedConfigHome(const ScopedConfigHome&) = delete;
  ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;

 private:
  std::optional<std::string> m_old;
};

enum class Screen { HOME, REST };

void BM_WindowedIdle(benchmark::State& _state, Screen _screen) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    _state.SkipWithError("no display (run under Xvfb: xvfb-run -a)");
    return;
  }
  const int width = static_cast<int>(_state.range(0));
  const int height = static_cast<int>(_state.range(1));
  bench_support::TempFolder work("nappet-bench-window");
  const auto prepared = work.path() / "prepared";
  std::string why;
  if (!bench_support::PrepareReturningPlayer(work, prepared, why)) {
    _state.SkipWithError(why.c_str());
    return;
  }
  const ScopedConfigHome config(work.path() / "config");
  // A rest of 30 minutes, begun a moment after the home scene takes input; its count-down text
  // changes once a second while it is sampled.
  const std::string restScript = work.Write("rest.txt",
                                            "until-active MainGame 600\n"
                                            "seconds 0.5\n"
                                            "slider SliderTimeLimit 6\n"
                                            "tap TimerStartButton\n"
                                            "frames 3\n"
                                            "expect-state sleep.isSleep true\n"
                                            "seconds 120\n"
                                            "quit\n");
  Sample game;
  Sample floor;
  for (auto _ : _state) {
    bench_support::FreshCopy(prepared, work.path() / "save");
    PlaceWindow(work.path() / "config", width, height);
    std::vector<std::string> args = bench_support::NappetArgs(false, work.path() / "save", bench_support::RUN_CLOCK);
    if (_screen == Screen::REST) {
      args.emplace_back("--script");
      args.push_back(restScript);
    }
    game = SampleProcess(args, bench_support::HOME_TAKES_INPUT,
                         _screen == Screen::REST ? REST_SETTLE_SECONDS : HOME_SETTLE_SECONDS);
    if (!game.error.empty()) {
      _state.SkipWithError(game.error.c_str());
      return;
    }
    floor = SampleProcess({NAPPET_FLOOR_WINDOW_EXE, std::to_string(width), std::to_string(height)},
                          "floor window: presented", HOME_SETTLE_SECONDS);
    if (!floor.error.empty()) {
      _state.SkipWithError(floor.error.c_str());
      return;
    }
    _state.SetIterationTime(SAMPLE_SECONDS);
  }
  _state.counters["cpu_pct"] = game.cpuPercent;
  _state.counters["floor_cpu_pct"] = floor.cpuPercent;
  _state.counters["cpu_x_floor"] = floor.cpuPercent > 0.0 ? game.cpuPercent / floor.cpuPercent : 0.0;
  _state.counters["peak_MiB"] = game.peakMiB;
  _state.counters["floor_peak_MiB"] = floor.peakMiB;
  _state.counters["peak_x_floor"] = floor.peakMiB > 0.0 ? game.peakMiB / floor.peakMiB : 0.0;
}

void WindowSizes(benchmark::internal::Benchmark* _b) {
  _b->ArgNames({"w", "h"})->Args({450, 800})->Args({777, 1333})->Args({1080, 1900});
}

void BM_WindowedIdleHome(benchmark::State& _state) { BM_WindowedIdle(_state, Screen::HOME); }
void BM_WindowedIdleRest(benchmark::State& _state) { BM_WindowedIdle(_state, Screen::REST); }
BENCHMARK(BM_WindowedIdleHome)->Apply(WindowSizes)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_WindowedIdleRest)->Apply(WindowSizes)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

}  // namespace
