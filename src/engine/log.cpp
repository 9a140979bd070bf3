#include "engine/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/clock.h"

namespace engine {
namespace {

std::FILE* s_file = nullptr;
std::string s_path;
uint64_t s_maxBytes = Log::DEFAULT_MAX_FILE_BYTES;
uint64_t s_fileBytes = 0;
Log::Sink s_sink;
bool s_quiet = false;
Log::TimeSource s_timeSource;

const char* LevelName(LogLevel _level) {
  switch (_level) {
    case LogLevel::INFO:
      return "info";
    case LogLevel::WARNING:
      return "warning";
    case LogLevel::ERROR:
      return "error";
    case LogLevel::DEBUG:
      return "debug";
  }
  return "?";
}

// "2026-01-05 10:00:00.250", local time.
std::string LineTime() {
  const LocalDateTime t = WallClock::ToLocal(s_timeSource ? s_timeSource() : WallClock::RealLocalNowTicks());
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour, t.minute, t.second,
                t.millisecond);
  return buf;
}

// Opens `_path` to append, creating it. O_NONBLOCK: a FIFO planted at the log's name must not
// hold the start for ever; only a regular file (or a new one) is taken. `_size` gets its size.
std::FILE* OpenForAppending(const std::string& _path, uint64_t* _size) {
  const int fd = ::open(_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return nullptr;
  }
  if (_size) *_size = static_cast<uint64_t>(st.st_size);
  std::FILE* file = ::fdopen(fd, "a");
  if (!file) ::close(fd);
  return file;
}

// The current file becomes "<file>.1" and a new one starts. When the rename fails the file is
// emptied instead, so the limit holds either way.
void SetFileAside() {
  if (s_file) std::fclose(s_file);
  s_file = nullptr;
  std::error_code ec;
  std::filesystem::rename(s_path, s_path + ".1", ec);
  if (ec) {
    // The full file could not be set aside: start it afresh rather than let it grow.
    std::FILE* f = std::fopen(s_path.c_str(), "w");
    if (f) std::fclose(f);
  }
  s_file = OpenForAppending(s_path, nullptr);
  s_fileBytes = 0;
}

}  // namespace

void Log::Write(LogLevel _level, std::string_view _line) {
  if (s_sink) s_sink(_level, _line);
  if (!s_quiet) std::fprintf(stderr, "nappet: %s: %.*s\n", LevelName(_level), static_cast<int>(_line.size()), _line.data());
  if (s_file) {
    std::string text = LineTime();
    text += ' ';
    text += LevelName(_level);
    text += ": ";
    text += _line;
    text += '\n';
    if (s_fileBytes > 0 && s_fileBytes + text.size() > s_maxBytes) SetFileAside();
    if (!s_file) return;
    std::fwrite(text.data(), 1, text.size(), s_file);
    std::fflush(s_file);
    s_fileBytes += text.size();
  }
}

bool Log::OpenFile(const std::string& _path, uint64_t _maxBytes) {
  CloseFile();
  s_path = _path;
  s_maxBytes = _maxBytes;
  uint64_t size = 0;
  s_file = OpenForAppending(_path, &size);
  s_fileBytes = size;
  if (s_file && s_fileBytes >= s_maxBytes) SetFileAside();
  return s_file != nullptr;
}

void Log::CloseFile() {
  if (s_file) std::fclose(s_file);
  s_file = nullptr;
  s_fileBytes = 0;
}

void Log::SetTimeSource(TimeSource _source) { s_timeSource = std::move(_source); }

void Log::SetSink(Sink _sink, bool _quiet) {
  s_sink = std::move(_sink);
  s_quiet = _quiet;
}

void Log::ClearSink() {
  s_sink = nullptr;
  s_quiet = false;
}

ScopedLogCapture::ScopedLogCapture(bool _quiet) {
  Log::SetSink(
      [this](LogLevel, std::string_view _line) {
        m_text.append(_line);
        m_text.push_back('\n');
      },
      _quiet);
}

ScopedLogCapture::~ScopedLogCapture() { Log::ClearSink(); }

}  // namespace engine
