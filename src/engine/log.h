// The platform log: info, warning and error lines that always print, to standard error and to
// a log file in the writable data folder. Tests can catch lines with a sink.
//
// Each line of the file begins with the local time it was written ("2026-01-05 10:00:00.250
// info: ..."), from the time source the engine gives (its wall clock, so a headless run's lines
// carry its virtual time). The file keeps to a bounded size: once the next line would take it
// past the limit it becomes "<file>.1" (replacing an older one) and a new file starts, so the
// two together never hold much more than twice the limit.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { INFO, WARNING, ERROR, DEBUG };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  template <class... Args>
  static void Info(fmt::format_string<Args...> _fmt, Args&&... _args) {
    Write(LogLevel::INFO, fmt::format(_fmt, std::forward<Args>(_args)...));
  }
  template <class... Args>
  static void Warning(fmt::format_string<Args...> _fmt, Args&&... _args) {
    Write(LogLevel::WARNING, fmt::format(_fmt, std::forward<Args>(_args)...));
  }
  template <class... Args>
  static void Error(fmt::format_string<Args...> _fmt, Args&&... _args) {
    Write(LogLevel::ERROR, fmt::format(_fmt, std::forward<Args>(_args)...));
  }

  // The size at which the log file is set aside as "<file>.1".
  static constexpr uint64_t DEFAULT_MAX_FILE_BYTES = 1024 * 1024;

  static void Write(LogLevel _level, std::string_view _line);
  // Opens (appends to) the log file; lines before this go to standard error only. A file that
  // is already at `_maxBytes` or more is set aside first.
  static bool OpenFile(const std::string& _path, uint64_t _maxBytes = DEFAULT_MAX_FILE_BYTES);
  static void CloseFile();
  // Where the time at the start of each file line comes from: local ticks of 100 ns since the
  // year 1 (WallClock). Without one, the real local time.
  using TimeSource = std::function<int64_t()>;
  static void SetTimeSource(TimeSource _source);
  // Lines also go to this sink while it is set (tests); with `_quiet` standard error is spared.
  static void SetSink(Sink _sink, bool _quiet = false);
  static void ClearSink();
};

// Catches log lines for the lifetime of the object (tests).
class ScopedLogCapture {
 public:
  explicit ScopedLogCapture(bool _quiet = true);
  ~ScopedLogCapture();
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
  [[nodiscard]] const std::string& text() const noexcept { return m_text; }
  [[nodiscard]] bool Contains(std::string_view _part) const { return m_text.find(_part) != std::string::npos; }
  void Clear() { m_text.clear(); }

 private:
  std::string m_text;
};

}  // namespace engine
