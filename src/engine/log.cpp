#include "engine/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>

namespace engine {
namespace {

std::FILE* s_file = nullptr;
Log::Sink s_sink;
bool s_quiet = false;

const char* LevelName(LogLevel _level) {
  switch (_level) {
    case LogLevel::INFO: return "info";
    case LogLevel::WARNING: return "warning";
    case LogLevel::ERROR: return "error";
    case LogLevel::DEBUG: return "debug";
  }
  return "?";
}

}  // namespace

void Log::Write(LogLevel _level, std::string_view _line) {
  if (s_sink) s_sink(_level, _line);
  if (!s_quiet) std::fprintf(stderr, "nappet: %s: %.*s\n", LevelName(_level), static_cast<int>(_line.size()), _line.data());
  if (s_file) {
    std::fprintf(s_file, "%s: %.*s\n", LevelName(_level), static_cast<int>(_line.size()), _line.data());
    std::fflush(s_file);
  }
}

bool Log::OpenFile(const std::string& _path) {
  CloseFile();
  // O_NONBLOCK: a FIFO planted at the log's name must not hold the start for ever; only a
  // regular file (or a new one) is taken.
  const int fd = ::open(_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) return false;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return false;
  }
  s_file = ::fdopen(fd, "a");
  if (!s_file) ::close(fd);
  return s_file != nullptr;
}

void Log::CloseFile() {
  if (s_file) std::fclose(s_file);
  s_file = nullptr;
}

void Log::SetSink(Sink _sink, bool _quiet) {
  s_sink = std::move(_sink);
  s_quiet = _quiet;
}

void Log::ClearSink() {
  s_sink = nullptr;
  s_quiet = false;
}

ScopedLogCapture::ScopedLogCapture(bool _quiet) {
  Log::SetSink([this](LogLevel, std::string_view _line) {
    m_text.append(_line);
    m_text.push_back('\n');
  }, _quiet);
}

ScopedLogCapture::~ScopedLogCapture() { Log::ClearSink(); }

}  // namespace engine
