// Whole-process runs of the nappet executable for benchmarks: the child's standard error is read
// line by line so a log line can mark a moment of the run, and the kernel's account of the child
// (wait4) gives its CPU time and peak resident memory.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace bench_support {

using Clock = std::chrono::steady_clock;

struct ProcessResult {
  bool started = false;
  int exitStatus = -1;  // -1 when the child did not exit normally
  double wallSeconds = 0.0;
  // From the start to the first standard-error line holding the marker; empty when none did.
  std::optional<double> markerSeconds;
  double cpuSeconds = 0.0;  // user + system of the child, from wait4
  // The child's resident high-water mark (VmHWM), read while it runs. wait4's ru_maxrss cannot
  // serve: the kernel folds the spawning process's own peak into it at exec.
  double peakRssMiB = 0.0;
  std::string errorTail;  // the last lines of standard error, for a failure's message
};

// VmHWM of a live process in MiB; empty once it has exited (or on a kernel without it).
inline std::optional<double> ResidentHighWaterMiB(pid_t _pid) {
  std::ifstream in("/proc/" + std::to_string(_pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;  // in kB
  }
  return std::nullopt;
}

// Called once when the marker line arrives, with the child's pid; it may wait, sample the child
// and signal it. Returning does not end the child: it runs on until it exits.
using MarkerHook = std::function<void(pid_t)>;

// Runs `_args` (the executable first) with standard output thrown away and standard error read
// here; with `_extraEnv` ("NAME=VALUE") added to the environment, each in place of a variable of
// the same name. A child still running after `_timeoutSeconds` is killed (and its exit status is
// then -1).
inline ProcessResult RunProcess(const std::vector<std::string>& _args, const std::string& _marker = {},
                                const MarkerHook& _onMarker = {}, const std::vector<std::string>& _extraEnv = {},
                                double _timeoutSeconds = 600.0) {
  ProcessResult result;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);

  std::vector<std::string> args = _args;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // An added variable replaces one of the same name already set, so a run's environment is the
  // one asked for whatever the shell that started the benchmarks had.
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    const size_t equals = entry.find('=');
    const std::string name = entry.substr(0, equals == std::string::npos ? entry.size() : equals + 1);
    const bool replaced = std::any_of(_extraEnv.begin(), _extraEnv.end(),
                                      [&](const std::string& _x) { return _x.rfind(name, 0) == 0; });
    if (!replaced) envStrings.push_back(entry);
  }
  for (const auto& e : _extraEnv) envStrings.push_back(e);
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  const auto start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    ::close(pipeFds[0]);
    return result;
  }
  result.started = true;

  std::string pending;
  std::string tail;
  char buffer[4096];
  bool killed = false;
  for (;;) {
    // A run that hangs (a window that never shows its scene) is ended rather than waited for.
    if (!killed && std::chrono::duration<double>(Clock::now() - start).count() > _timeoutSeconds) {
      ::kill(pid, SIGKILL);
      killed = true;
      tail += "(killed after " + std::to_string(static_cast<int>(_timeoutSeconds)) + " s)\n";
    }
    if (const auto hwm = ResidentHighWaterMiB(pid)) result.peakRssMiB = std::max(result.peakRssMiB, *hwm);
    pollfd readable{.fd = pipeFds[0], .events = POLLIN, .revents = 0};
    const int ready = ::poll(&readable, 1, 10);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) continue;
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<size_t>(n));
    size_t newline = 0;
    while ((newline = pending.find('\n')) != std::string::npos) {
      const std::string line = pending.substr(0, newline);
      pending.erase(0, newline + 1);
      tail += line + "\n";
      if (tail.size() > 2000) tail.erase(0, tail.size() - 2000);
      if (!_marker.empty() && !result.markerSeconds && line.find(_marker) != std::string::npos) {
        result.markerSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (_onMarker) _onMarker(pid);
      }
    }
  }
  ::close(pipeFds[0]);
  if (const auto hwm = ResidentHighWaterMiB(pid)) result.peakRssMiB = std::max(result.peakRssMiB, *hwm);
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  result.errorTail = tail + pending;
  return result;
}

// The user + system CPU seconds a live process has used so far, from /proc/PID/stat.
inline std::optional<double> ProcessCpuSeconds(pid_t _pid) {
  std::ifstream in("/proc/" + std::to_string(_pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name may hold spaces; the fields after it start past its closing parenthesis.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0;
  unsigned long long stime = 0;
  // Fields 3.. follow; utime and stime are fields 14 and 15 of the whole line.
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14) utime = std::stoull(field);
    if (index == 15) stime = std::stoull(field);
  }
  const long ticks = ::sysconf(_SC_CLK_TCK);
  if (ticks <= 0) return std::nullopt;
  return static_cast<double>(utime + stime) / static_cast<double>(ticks);
}

// A fresh folder under the temporary folder, removed with the object.
class TempFolder {
 public:
  explicit TempFolder(const std::string& _name)
      : m_path(std::filesystem::temp_directory_path() / (_name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const noexcept { return m_path; }
  [[nodiscard]] std::string Write(const std::string& _file, const std::string& _text) const {
    const auto p = m_path / _file;
    std::ofstream(p) << _text;
    return p.string();
  }

 private:
  std::filesystem::path m_path;
};

}  // namespace bench_support
