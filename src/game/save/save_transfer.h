// Moving a player's progress between machines: every record of "Save/" in one file, and back.
//
// The file is a zip archive:
//   "manifest.json"    {"format": "nappet-saves", "formatVersion": 1, "gameVersion": "1.1.0",
//                        "files": [{"name", "size", "sha256"}, ...]}
//   "manifest.sha256"  the SHA-256 of "manifest.json", in hex
//   "Save/<name>"      each record's bytes exactly as on disk (three of them encrypted)
//
// The records carried are the regular files directly in "Save/" except the store's own working
// and safety copies ("*.tmp", "*.bak", "*.damaged", "*.damaged.N"), so a file the store keeps
// beside its records travels with them.
//
// An import checks the whole file before it changes anything: the archive opens, the manifest
// is ours, its checksum holds, no version is newer than this game's, every listed record is
// there with its size and checksum, and every known record decodes with the store's key. Only
// then are the records written into a staging folder, the current "Save/" renamed to a backup
// folder ("Save.backup-YYYYMMDD-HHMMSS") and the staging folder renamed into place.
#pragma once

#include <string>
#include <vector>

namespace game {

struct SaveTransferResult {
  bool ok = false;
  // One line: what was done, or why nothing was.
  std::string message;
  // The records written or read, by name.
  std::vector<std::string> files;
  // Import: the folder that now holds the saves that were replaced ("" when there were none).
  std::string backupFolder;
};

class SaveTransfer {
 public:
  static constexpr const char* FORMAT = "nappet-saves";
  static constexpr int FORMAT_VERSION = 1;
  static constexpr const char* MANIFEST = "manifest.json";
  static constexpr const char* MANIFEST_CHECKSUM = "manifest.sha256";

  // `_readOnly` holds the store's settings (the key to check records with), `_writable` the
  // "Save/" folder; `_gameVersion` is written into exports and bounds what imports accept.
  SaveTransfer(std::string _readOnly, std::string _writable, std::string _gameVersion)
      : m_readOnly(std::move(_readOnly)), m_writable(std::move(_writable)), m_gameVersion(std::move(_gameVersion)) {}

  // Writes the records into `_file` (replacing it only once the whole archive is written).
  [[nodiscard]] SaveTransferResult Export(const std::string& _file) const;
  // Checks `_file` whole, then puts its records in place; nothing changes when it is refused.
  [[nodiscard]] SaveTransferResult Import(const std::string& _file) const;

  // Whether a file of "Save/" is one of the records carried.
  [[nodiscard]] static bool IsCarried(const std::string& _name);
  // The SHA-256 of `_bytes` in lower-case hex.
  [[nodiscard]] static std::string Sha256Hex(const std::string& _bytes);
  // -1, 0 or 1 as version `_a` ("1.2.3") is older than, equal to or newer than `_b`; parts that
  // are not numbers count as 0.
  [[nodiscard]] static int CompareVersions(const std::string& _a, const std::string& _b);

 private:
  std::string m_readOnly;
  std::string m_writable;
  std::string m_gameVersion;
};

}  // namespace game
