// Whole-process start-up: the headless game from exec to the boot's GAME state, then exit.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

void BM_HeadlessStartToGame(benchmark::State& _state) {
  const auto dir = std::filesystem::temp_directory_path() / "nappet-bench-startup";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string script = (dir / "boot.txt").string();
  std::ofstream(script) << "until-active Prologue 600\nexpect-state boot \"BUILD_SCENE\"\nframes 2\nexpect-state boot \"GAME\"\nquit\n";
  for (auto _ : _state) {
    std::filesystem::remove_all(dir / "save");
    std::vector<std::string> args = {NAPPET_EXE, "--headless", "--data-dir", NAPPET_BUILD_DATA_DIR, "--save-dir", (dir / "save").string(),
                                     "--script", script};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, NAPPET_EXE, nullptr, nullptr, argv.data(), environ) != 0) {
      _state.SkipWithError("cannot start nappet");
      return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      _state.SkipWithError("the start-up script failed");
      return;
    }
    _state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HeadlessStartToGame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
