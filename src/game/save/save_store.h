// The save store: where the player's records live and how their files are written and read.
//
// A record file holds the record's compact JSON text; three records encrypt it (AES-256-CBC with
// PKCS#7 padding, then Base64). The key and IV are settings of the store, read from
// "config/save_store.json" of the read-only data folder; they are never logged or shown.
//
// Files are never lost to a crash or a bad read:
//   - a save writes "<file>.tmp", syncs it, keeps the previous content as "<file>.bak" (a hard
//     link, so "<file>" itself never goes missing), renames the new file into place and syncs the
//     folder;
//   - a missing file with a backup beside it is a save that was cut short: the backup is used;
//   - a file that cannot be read, decoded or parsed, or that decodes but holds none of its
//     record's values while the backup is good, is kept as "<file>.damaged" and the backup used
//     when it decodes; otherwise the record reports the damage (`SaveStore::Damaged`) and no
//     file is touched until the player decides (start over or quit).
//
// Operations that change several records land whole or not at all: `SaveStore::SaveRecords`
// writes the new content of every record of the operation into one journal file
// ("Save/save_journal.json") before it replaces any record file, and removes the journal once
// every record holds its new content. The journal's rename is the operation's commit point: a
// start that finds a journal finishes the replaces it lists (`Setup`), so a crash before that
// rename keeps the old records and a crash after it gives the new ones, all of them.
//
// A record whose save failed (a full disk) is "behind": its memory differs from its file. Every
// later save writes all records behind together with its own, as one operation, so none is
// forgotten once the disk takes writes again.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// File access rooted at one folder.
class FStream {
 public:
  // Stores the root; a root that does not end in "/" or a backslash gets "/" appended (the empty
  // root stays empty). Always true.
  bool Initialize(const std::string& _rootFileDir);
  [[nodiscard]] const std::string& RootFileDir() const noexcept { return m_rootFileDir; }
  void SetRootFileDir(std::string _root) { m_rootFileDir = std::move(_root); }

  // All bytes of root + `_filePath`; nothing, with `_error`, when it cannot be read.
  [[nodiscard]] std::optional<std::string> ReadBinaly(const std::string& _filePath, std::string* _error = nullptr) const;
  // Replaces (or, with `_append`, extends) root + `_filePath`. A replace is atomic and keeps the
  // previous content as "<file>.bak".
  [[nodiscard]] bool WriteBinaly(const std::string& _filePath, bool _append, std::string_view _buffer,
                                 std::string* _error = nullptr) const;
  void Dispose() noexcept {}

 private:
  std::string m_rootFileDir;
};

// AES-256-CBC with PKCS#7 padding, texts carried as Base64.
class StringCryptioner {
 public:
  std::vector<uint8_t> key;  // 32 bytes
  std::vector<uint8_t> iv;   // 16 bytes

  // Base64 (RFC 4648, standard alphabet, padded, no line breaks). Decoding is strict: nothing
  // for a text that is not Base64.
  [[nodiscard]] static std::optional<std::vector<uint8_t>> StrToByte(std::string_view _str);
  [[nodiscard]] static std::string ByteToStr(std::span<const uint8_t> _bytes);

  // The UTF-8 bytes of `_text`, encrypted, as Base64. Nothing when the key or IV is unusable.
  [[nodiscard]] std::optional<std::string> Encryption(std::string_view _text) const;
  // Base64 decoding, decryption, and the first line of the plaintext. Nothing, with `_error`,
  // when the text is not Base64, the padding is wrong (a wrong key or IV) or the plaintext is not
  // UTF-8.
  [[nodiscard]] std::optional<std::string> Decryption(std::string_view _cipher, std::string* _error = nullptr) const;

  // Begins the preparation of the cipher on a thread of its own. OpenSSL's first cipher reads
  // its configuration and builds the table of every cipher its default provider has, some
  // milliseconds that the start need not wait for before the first record is read; the first
  // encryption or decryption takes it from there (without this, it is made at that first use).
  static void StartPreparation();
};

// A list record's file content: {"list":[...]}.
template <typename T>
struct SerializableList {
  std::vector<T> list;
};

class RecordFile;

class SaveStore {
 public:
  static constexpr const char* CONFIG_PATH = "config/save_store.json";
  // Save files above this size are refused unread, and a save that would pass it is refused.
  static constexpr uint64_t MAX_FILE_BYTES = 16ull * 1024 * 1024;
  // The operation journal beside the records.
  static constexpr const char* JOURNAL_PATH = "Save/save_journal.json";

  // Reads the key and IV and roots the store at the writable folder, then finishes the operation
  // a journal left behind, if any. False, with `_error`, when the configuration is missing or
  // malformed; the records then cannot be read or written.
  static bool Setup(const std::string& _readOnlyFolder, const std::string& _writableFolder, std::string* _error);
  [[nodiscard]] static bool IsSetup() noexcept;
  [[nodiscard]] static const std::string& SetupError() noexcept;
  [[nodiscard]] static const std::string& WritableFolder() noexcept;
  [[nodiscard]] static const std::string& CryptionKey() noexcept;
  [[nodiscard]] static const std::string& CryptionIV() noexcept;

  // Records whose file is damaged and has no usable backup.
  struct Damage {
    std::string localPath;
    std::string message;
  };
  [[nodiscard]] static const std::vector<Damage>& Damaged() noexcept;
  static void ReportDamage(const std::string& _localPath, std::string _message);
  // The player chose to start over: the damaged file and its backup are kept aside under their
  // ".damaged" names and the record forgets the damage, so its next save writes a new file.
  static void SetAsideDamaged(const FStream& _fs, const std::string& _localPath);

  // Writes the records as one operation, together with every record behind: all of them land
  // or, across a crash, none. True when every one of them holds its new content on disk; on a
  // failure the values stay in memory, the records not written stay behind and the player is
  // told once. The records are written in a fixed order that puts what the player gains (box,
  // species, flags, settings) before what they pay (the player record), so that even a failure
  // between two records (with the journal still on disk) never shows a payment without its goods.
  static bool SaveRecords(std::initializer_list<RecordFile*> _records);
  static bool SaveRecords(const std::vector<RecordFile*>& _records);
  // Records whose memory differs from their file (a failed save).
  [[nodiscard]] static size_t RecordsBehind() noexcept;
  // The content a journal holds for `_localPath` that could not be written at start; the record
  // builds from it and stays behind.
  [[nodiscard]] static std::optional<std::string> PendingContent(const std::string& _localPath);
  static void ForgetPendingContent(const std::string& _localPath);

  // Saves that failed. The player is told once when saving starts to fail, not at every save
  // that fails after it; the episode ends when no record is behind any more, so a later failure
  // is told again. `TakeWriteFailureNotice` hands the message to show, once.
  static void NoteSaveResult(const std::string& _localPath, bool _ok, const std::string& _error);
  [[nodiscard]] static std::optional<std::string> TakeWriteFailureNotice();
  [[nodiscard]] static bool IsSavingFailing() noexcept;

  // Forgets the settings and the damage list (a restart of the store, in tests).
  static void Reset();
};

// Turns a record's JSON into its file content and back.
[[nodiscard]] std::optional<std::string> EncodeRecordFile(const std::string& _json, const StringCryptioner* _cipher);
[[nodiscard]] std::optional<nlohmann::json> DecodeRecordFile(const std::string& _bytes, const StringCryptioner* _cipher,
                                                             std::string* _error);

// The file side of one record, shared by the five records.
class RecordFile {
 public:
  virtual ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  [[nodiscard]] virtual const char* GetLocalPath() const noexcept = 0;
  [[nodiscard]] std::string GetFullPath() const { return m_DataFS.RootFileDir() + GetLocalPath(); }
  // Deletes the file and its backup, so that the record starts afresh at the next start.
  void DeleteDataFile();
  // The values as the record's file holds them.
  [[nodiscard]] virtual nlohmann::ordered_json FileJson() const = 0;
  // Encodes the values into the file's bytes; nothing when they cannot be encrypted.
  [[nodiscard]] std::optional<std::string> EncodeFile() const;
  // The memory differs from the file: the last save of this record failed.
  [[nodiscard]] bool IsBehind() const noexcept { return m_isBehind; }
  // The file was found damaged at the last build and no backup could stand in.
  [[nodiscard]] bool IsDamaged() const noexcept { return m_isDamaged; }
  [[nodiscard]] const std::string& GetLastError() const noexcept { return m_lastError; }
  // The file holds the record's JSON encrypted (else as plain text).
  [[nodiscard]] bool IsEncrypted() const noexcept { return m_encrypted; }

  // The player chose to start over after a damaged file: keeps it aside, resets the values and
  // writes the defaults.
  void StartOver();

 protected:
  explicit RecordFile(bool _encrypted) : m_encrypted(_encrypted) {}

  // The shared first steps: key and IV, the rooted file access, the folder. True when the file or
  // its backup exists, that is, when this is not a first start for the record.
  bool InitializeFile();
  // Writes this record (and every record behind); false (logged, values kept) when that fails.
  bool SaveFile() { return SaveStore::SaveRecords({this}); }
  // The record's own line after a save landed.
  virtual void OnSaved() {}
  // Whether a decoded file holds this record's values at all (not `{}`, not another record's
  // content). A file that holds none is not trusted over a good backup.
  [[nodiscard]] virtual bool HoldsOwnValues(const nlohmann::json& /*_doc*/) const { return true; }
  // Reads the file, or its backup when the file is missing or damaged, and hands the JSON to
  // `_take`, which takes the values or says why they are wrong. A file missing with no backup
  // leaves the values as they are.
  bool BuildJson(const std::function<bool(const nlohmann::json&, std::string&)>& _take);
  virtual void ResetValues() = 0;
  virtual bool SaveValues() = 0;

  FStream m_DataFS;
  StringCryptioner m_Cryptioner;
  std::string m_CryptionKey;
  std::string m_CryptionIV;

 private:
  friend class SaveStore;
  bool m_encrypted;
  bool m_isDamaged = false;
  bool m_isBehind = false;
  std::string m_lastError;
};

// Whether a JSON object holds any of `_names`.
[[nodiscard]] bool HoldsAnyMember(const nlohmann::json& _doc, std::initializer_list<const char*> _names);
// Whether a list record's document has its "list" array and every entry holds `_idMember`.
[[nodiscard]] bool HoldsListOf(const nlohmann::json& _doc, const char* _idMember);

// Strict readers of one JSON member: a missing member leaves `_out` as it is; a member of the
// wrong type or range fails with `_error` naming it.
bool ReadMember(const nlohmann::json& _obj, const char* _name, uint32_t& _out, std::string& _error);
bool ReadMember(const nlohmann::json& _obj, const char* _name, int32_t& _out, std::string& _error);
bool ReadMember(const nlohmann::json& _obj, const char* _name, int64_t& _out, std::string& _error);
bool ReadMember(const nlohmann::json& _obj, const char* _name, bool& _out, std::string& _error);
bool ReadMember(const nlohmann::json& _obj, const char* _name, std::string& _out, std::string& _error);
// The array of a list record's "list" member; an absent member is an empty list.
const nlohmann::json* ReadList(const nlohmann::json& _obj, std::string& _error);

// The entries of a list record, each read by `_read` from its JSON object; nothing, with
// `_error` naming the entry, when the list or an entry is malformed.
template <typename T, typename ReadFn>
std::optional<std::vector<T>> ReadListEntries(const nlohmann::json& _doc, std::string& _error, ReadFn _read) {
  const nlohmann::json* list = ReadList(_doc, _error);
  if (!list) return std::nullopt;
  std::vector<T> out;
  out.reserve(list->size());
  for (size_t i = 0; i < list->size(); ++i) {
    T entry{};
    std::string why;
    if (!(*list)[i].is_object() || !_read((*list)[i], entry, why)) {
      _error = "entry " + std::to_string(i) + " of \"list\": " + (why.empty() ? "not an object" : why);
      return std::nullopt;
    }
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace game
