// The platform log: info, warning and error lines that always print, to standard error and to
// a log file in the writable data folder. Tests can catch lines with a sink.
#pragma once

#include <fmt/format.h>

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

  static void Write(LogLevel _level, std::string_view _line);
  // Opens (appends to) the log file; lines before this go to standard error only.
  static bool OpenFile(const std::string& _path);
  static void CloseFile();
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
