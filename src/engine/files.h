// Whole-file reads and writes, and the two data folders.
//
// Every write that replaces a file goes through `WriteFileAtomic`, so that a crash at any
// moment leaves either the old or the new content. The `FileFaults` seam lets tests make
// writes or reads fail as a full disk or a broken folder would.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace engine {

struct DataFolders {
  std::string readOnly;  // shipped data: game_data/, AssetBundles/, scenes/, ...
  std::string writable;  // the player's data: Save/, preferences, log
};

// The steps a replacing write passes, in order, for `FileFaults::onStep`.
enum class FileStep {
  TEMPORARY_WRITTEN,  // "<path>.tmp" holds the new content, synced
  BACKUP_KEPT,        // "<path>.bak" holds the content being replaced
  REPLACED,           // "<path>" holds the new content
  REMOVED,            // `RemoveFile` removed "<path>"
};

// Failures to inject into the file layer (tests). Each fails at the place the real fault
// would: a full disk once writing has begun, a folder without write permission when the new
// file is created, a broken medium when a file is read.
struct FileFaults {
  bool failWrites = false;             // ENOSPC while writing "<path>.tmp" (which is then removed)
  const char* failWritesTo = nullptr;  // the same, only for paths that contain this text
  bool failFolderWrites = false;       // EACCES creating any file or folder
  bool failReads = false;              // EIO reading any file
  // Called as a replacing write passes each step, so a crash test can stop the process there.
  void (*onStep)(FileStep _step, const std::string& _path) = nullptr;
};
FileFaults& GetFileFaults() noexcept;

// Called after every change a write, rename or removal of this layer completed, with the path it
// changed. A platform whose files live in memory until it persists them (the browser's) persists
// there; the desktop sets none.
using FileChangedHook = void (*)(const std::string& _path);
void SetFileChangedHook(FileChangedHook _hook) noexcept;

struct FileError {
  std::string message;
};

// Reads a whole file. Refuses files larger than `_maxBytes` without reading them, and anything
// but a regular file (a FIFO, a device, a folder) without blocking on it.
[[nodiscard]] std::optional<std::string> ReadWholeFile(const std::string& _path, std::string* _error = nullptr,
                                                       uint64_t _maxBytes = 64ull * 1024 * 1024);
// Writes `<path>.tmp`, syncs it, renames it over `<path>` and syncs the folder. Whatever stands at
// `<path>.tmp` (a file, a planted link) is removed first and the temporary created anew, so a
// link there is never followed.
[[nodiscard]] bool WriteFileAtomic(const std::string& _path, std::string_view _content, std::string* _error = nullptr);
// As `WriteFileAtomic`, and keeps the content being replaced as `<path>.bak` (a hard link, or a
// copy where links are not possible), so that a crash at any moment leaves the file whole, old
// or new, and its previous version beside it.
[[nodiscard]] bool WriteFileKeepingBackup(const std::string& _path, std::string_view _content, std::string* _error = nullptr);
// Writes `_content` to `_path` in place (created or truncated), checking every write and the
// close, so that a full disk or a file that takes no writes is reported. For outputs such as
// screenshots; the player's files go through `WriteFileAtomic`.
[[nodiscard]] bool WriteWholeFile(const std::string& _path, std::string_view _content, std::string* _error = nullptr);
// Renames a file, replacing `_to`; false with `_error` when that fails.
[[nodiscard]] bool RenameFile(const std::string& _from, const std::string& _to, std::string* _error = nullptr);
[[nodiscard]] bool FileExists(const std::string& _path) noexcept;
[[nodiscard]] bool MakeFolders(const std::string& _path, std::string* _error = nullptr);
[[nodiscard]] bool RemoveFile(const std::string& _path) noexcept;
// Opens `_path` for reading without blocking on a FIFO or device and without following a link
// in its last part; -1, with `_error`, for anything but a regular file. The descriptor is blocking.
[[nodiscard]] int OpenRegularForReading(const std::string& _path, std::string* _error = nullptr);
// Creates `_path` afresh for writing: anything at that name (a file, a link, a FIFO) is removed
// first, and the new file is created exclusively, never through a link.
[[nodiscard]] int CreateFreshForWriting(const std::string& _path, mode_t _mode = 0644);
// Joins two path parts with exactly one slash.
[[nodiscard]] std::string JoinPath(std::string_view _a, std::string_view _b);

}  // namespace engine
