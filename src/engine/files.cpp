/*
 * Reads, writes, renames and removes whole files through POSIX calls, reporting failure by return
 * value and, where offered, an optional text. The replacing writes share one path: the content
 * goes to a temporary beside the target and is synced, a backup step may run, and a rename puts it
 * in place, after which the folder is synced and the changed hook is told. Two pieces of
 * process-wide state take part: the fault settings, consulted where the real fault would strike,
 * and the changed hook.
 */
#include "engine/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {

// One object for the whole process, made on first use. A fault set here stays in force until it is
// set back, so a test must undo what it sets.
FileFaults& GetFileFaults() noexcept {
  static FileFaults s_faults;
  return s_faults;
}

namespace {

// Reads errno, so it has to be called before a cleanup call such as close() or unlink() can change
// the value.
std::string ErrnoText(const std::string& _what, const std::string& _path) {
  return _what + " '" + _path + "': " + std::strerror(errno);
}

// Returns false with errno set for the caller's message. write() may take fewer bytes than asked:
// if it takes 6 of 10, `p` moves on by 6 and the loop asks for the last 4.
bool WriteAll(int _fd, std::string_view _content, bool _isFull) {
  if (_isFull) {
    // A full disk takes part of the content before it refuses the rest.
    if (!_content.empty()) (void)!::write(_fd, _content.data(), _content.size() / 2);
    // Set after the partial write, which may change errno itself.
    errno = ENOSPC;
    return false;
  }
  const char* p = _content.data();
  size_t left = _content.size();
  while (left > 0) {
    const ssize_t n = ::write(_fd, p, left);
    if (n < 0) {
      // A signal came before anything was written, so the same range is tried again.
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// The caller owns the returned descriptor and must close it.
int OpenRegularForReading(const std::string& _path, std::string* _error) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
  const int fd = ::open(_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (_error) *_error = ErrnoText("cannot open", _path);
    return -1;
  }
  struct stat st {};
  // Checks the open descriptor, not the path, so the file checked is the one later read even if
  // the name changes hands in between.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (_error) *_error = "cannot read '" + _path + "': not a regular file";
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// On failure returns -1 and leaves errno for the caller to report. The result of unlink() is not
// needed: if the name is still taken afterwards (by a folder, say), O_EXCL makes the open fail.
int CreateFreshForWriting(const std::string& _path, mode_t _mode) {
  if (GetFileFaults().failFolderWrites) {
    errno = EACCES;
    return -1;
  }
  ::unlink(_path.c_str());
  return ::open(_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, _mode);
}

std::optional<std::string> ReadWholeFile(const std::string& _path, std::string* _error, uint64_t _maxBytes) {
  const int fd = OpenRegularForReading(_path, _error);
  if (fd < 0) return std::nullopt;
  // Injected after the open, so a missing file or a folder still gives its real error.
  if (GetFileFaults().failReads) {
    errno = EIO;
    if (_error) *_error = ErrnoText("cannot read", _path) + " (injected)";
    ::close(fd);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    if (_error) *_error = ErrnoText("cannot read", _path);
    ::close(fd);
    return std::nullopt;
  }
  // A file of exactly `_maxBytes` is accepted. The size holds only for this moment, so the loop
  // below checks again as bytes arrive.
  if (static_cast<uint64_t>(st.st_size) > _maxBytes) {
    if (_error)
      *_error =
          "refusing '" + _path + "': " + std::to_string(st.st_size) + " bytes is over the limit of " + std::to_string(_maxBytes);
    ::close(fd);
    return std::nullopt;
  }
  std::string content;
  content.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (true) {
    // Keeps room for one more read, since only a read of 0 bytes marks the end. A 10-byte file
    // fills the buffer, which grows to 4106; the next read gives 0 and the last resize cuts it
    // back to 10.
    if (got == content.size()) content.resize(content.size() + 4096);
    const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (_error) *_error = ErrnoText("cannot read", _path);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
    if (got > _maxBytes) {
      if (_error) *_error = "refusing '" + _path + "': it grew over the limit of " + std::to_string(_maxBytes) + " bytes";
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  content.resize(got);
  return content;
}

namespace {

void ReportStep(FileStep _step, const std::string& _path) {
  if (auto* hook = GetFileFaults().onStep) hook(_step, _path);
}

// Best effort: a folder that cannot be opened or synced is not reported. A bare file name has an
// empty parent, so the current folder is synced for it.
void SyncFolderOf(const std::string& _path) {
  const std::string folder = std::filesystem::path(_path).parent_path().string();
  const int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

FileChangedHook s_fileChanged = nullptr;

void ReportChanged(const std::string& _path) {
  if (s_fileChanged) s_fileChanged(_path);
}

// Writes and syncs `<path>.tmp`, then runs `_beforeRename` (which may refuse) and renames it
// into place.
bool WriteReplacing(const std::string& _path, std::string_view _content, std::string* _error,
                    bool (*_beforeRename)(const std::string&, std::string*)) {
  // Beside the target, because rename() works only within one file system.
  const std::string tmp = _path + ".tmp";
  const int fd = CreateFreshForWriting(tmp);
  if (fd < 0) {
    if (_error) *_error = ErrnoText("cannot create", tmp);
    return false;
  }
  const FileFaults& faults = GetFileFaults();
  // The text is looked for in the final path: "Save/" fails a write to "data/Save/a" and spares
  // "data/log".
  const bool isFull = faults.failWrites || (faults.failWritesTo && _path.find(faults.failWritesTo) != std::string::npos);
  // The sync has to come before the rename; otherwise a crash could leave the new name on disk
  // with content that was never stored.
  if (!WriteAll(fd, _content, isFull) || ::fsync(fd) != 0) {
    if (_error) *_error = ErrnoText("cannot write", tmp);
    ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  }
  // Some file systems report a write error only at close. The descriptor is not closed again on
  // failure, since Linux has released it by then.
  if (::close(fd) != 0) {
    if (_error) *_error = ErrnoText("cannot write", tmp);
    ::unlink(tmp.c_str());
    return false;
  }
  ReportStep(FileStep::TEMPORARY_WRITTEN, _path);
  // The backup is touched only once the temporary is complete, so a disk that fills up during the
  // write leaves the previous backup as it was.
  if (_beforeRename) {
    if (!_beforeRename(_path, _error)) {
      ::unlink(tmp.c_str());
      return false;
    }
    ReportStep(FileStep::BACKUP_KEPT, _path);
  }
  if (::rename(tmp.c_str(), _path.c_str()) != 0) {
    if (_error) *_error = ErrnoText("cannot replace", _path);
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename is durable only once the folder itself is synced.
  SyncFolderOf(_path);
  ReportStep(FileStep::REPLACED, _path);
  ReportChanged(_path);
  return true;
}

// Points `<path>.bak` at the current content of `<path>`. The new backup is made under a
// temporary name and renamed over the old one, so some backup exists at every moment.
bool KeepBackup(const std::string& _path, std::string* _error) {
  struct stat st {};
  if (::stat(_path.c_str(), &st) != 0) return true;  // nothing to keep yet
  const std::string bak = _path + ".bak";
  // link() fails when its new name exists, so a leftover of an interrupted run is removed first.
  const std::string bakTmp = _path + ".bak.tmp";
  ::unlink(bakTmp.c_str());
  if (GetFileFaults().failFolderWrites) {
    errno = EACCES;
    if (_error) *_error = ErrnoText("cannot keep a backup as", bak);
    return false;
  }
  // After the link both names share one file. The later rename gives `_path` a different file and
  // leaves this one to the backup, so no content is copied.
  if (::link(_path.c_str(), bakTmp.c_str()) != 0) {
    std::error_code ec;
    std::filesystem::copy_file(_path, bakTmp, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
      if (_error) *_error = "cannot keep a backup of '" + _path + "': " + ec.message();
      return false;
    }
    // A copy is new data, so it is synced before it replaces the old backup.
    const int fd = ::open(bakTmp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  if (::rename(bakTmp.c_str(), bak.c_str()) != 0) {
    if (_error) *_error = ErrnoText("cannot keep a backup as", bak);
    ::unlink(bakTmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

void SetFileChangedHook(FileChangedHook _hook) noexcept { s_fileChanged = _hook; }

bool WriteFileAtomic(const std::string& _path, std::string_view _content, std::string* _error) {
  return WriteReplacing(_path, _content, _error, nullptr);
}

bool WriteFileKeepingBackup(const std::string& _path, std::string_view _content, std::string* _error) {
  return WriteReplacing(_path, _content, _error, &KeepBackup);
}

bool WriteWholeFile(const std::string& _path, std::string_view _content, std::string* _error) {
  if (GetFileFaults().failFolderWrites) {
    errno = EACCES;
    if (_error) *_error = ErrnoText("cannot create", _path);
    return false;
  }
  // O_TRUNC drops the old content at once, so a failure after this point leaves `_path` empty or
  // partly written.
  const int fd = ::open(_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    if (_error) *_error = ErrnoText("cannot create", _path);
    return false;
  }
  const FileFaults& faults = GetFileFaults();
  const bool isFull = faults.failWrites || (faults.failWritesTo && _path.find(faults.failWritesTo) != std::string::npos);
  if (!WriteAll(fd, _content, isFull)) {
    if (_error) *_error = ErrnoText("cannot write", _path);
    ::close(fd);
    return false;
  }
  if (::close(fd) != 0) {
    if (_error) *_error = ErrnoText("cannot write", _path);
    return false;
  }
  return true;
}

bool RenameFile(const std::string& _from, const std::string& _to, std::string* _error) {
  if (GetFileFaults().failFolderWrites) {
    errno = EACCES;
    if (_error) *_error = ErrnoText("cannot rename", _from);
    return false;
  }
  if (::rename(_from.c_str(), _to.c_str()) != 0) {
    if (_error) *_error = ErrnoText("cannot rename", _from);
    return false;
  }
  SyncFolderOf(_to);
  ReportChanged(_to);
  return true;
}

// True for folders too. A link counts by its target, so a dangling one gives false.
bool FileExists(const std::string& _path) noexcept {
  struct stat st {};
  return ::stat(_path.c_str(), &st) == 0;
}

bool MakeFolders(const std::string& _path, std::string* _error) {
  if (GetFileFaults().failFolderWrites || GetFileFaults().failWrites) {
    if (_error)
      *_error = "cannot create folder '" + _path + "': " + std::strerror(GetFileFaults().failFolderWrites ? EACCES : ENOSPC);
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(_path, ec);
  // The error code decides, not the return value: create_directories() returns false without an
  // error when the folder is already there.
  if (ec) {
    if (_error) *_error = "cannot create folder '" + _path + "': " + ec.message();
    return false;
  }
  return true;
}

// A file that was not there gives false, and neither hook is called for it.
bool RemoveFile(const std::string& _path) noexcept {
  if (GetFileFaults().failFolderWrites) return false;
  if (::unlink(_path.c_str()) != 0) return false;
  SyncFolderOf(_path);
  ReportStep(FileStep::REMOVED, _path);
  ReportChanged(_path);
  return true;
}

// "a/" and "/b" give "a/b", and "/" with "b" gives "/b". An empty `_a` returns `_b` unchanged,
// leading slash included; an empty `_b` leaves a slash at the end.
std::string JoinPath(std::string_view _a, std::string_view _b) {
  if (_a.empty()) return std::string(_b);
  std::string out(_a);
  while (!out.empty() && out.back() == '/') out.pop_back();
  while (!_b.empty() && _b.front() == '/') _b.remove_prefix(1);
  out.push_back('/');
  out.append(_b);
  return out;
}

}  // namespace engine
