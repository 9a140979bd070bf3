// The save store, in the order of this file:
//   the store's state   the folders, the key, the journal and the records behind, in one struct
//   FStream             one file's read and atomic write, with its safety copy
//   StringCryptioner    the encryption of the three sealed records
//   SaveStore           setup, damage reports, whole operations through the journal, retries
//   Envelope            the checksummed wrapper every record is stored in
//   RecordFile          one record's load and save through the store
//   Members             reading the members of a record's JSON
#include "game/save/save_store.h"

#include <algorithm>
#include <future>
#include <memory>

#include "engine/background.h"
#include "engine/codec_libraries.h"
#include "engine/files.h"
#include "engine/log.h"
#include "game/core/game_context.h"
#include "game/data/crc32.h"
#include "game/data/utf8.h"

namespace game {
namespace {

struct StoreState final : GameContext::Part {
  bool isSetup = false;
  std::string error = "the save store is not set up";
  std::string writable;
  std::string key;
  std::string iv;
  std::vector<SaveStore::Damage> damaged;
  bool savingFails = false;                    // some record is behind since a save failed
  std::optional<std::string> notice;           // what the player has yet to be told
  std::vector<RecordFile*> behind;             // records whose memory differs from their file
  std::map<std::string, std::string> pending;  // journal content that could not be written at start
  bool journalOnDisk = false;                  // a journal is on disk and must be superseded, not left stale
};

// Kept by the world's game context, which drops it after the records that report to it.
StoreState& S() { return GameContext::Current().Get<StoreState>(GameContext::Slot::SAVE_STORE); }

bool IsBase64Char(char _c) noexcept {
  return (_c >= 'A' && _c <= 'Z') || (_c >= 'a' && _c <= 'z') || (_c >= '0' && _c <= '9') || _c == '+' || _c == '/';
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// AES-256-CBC, fetched once for the process and kept (null if OpenSSL has none, or cannot be
// opened: every use then fails as a cipher that cannot be set up).
const std::shared_future<EVP_CIPHER*>& CipherPreparation() {
  static const std::shared_future<EVP_CIPHER*> s_cipher = engine::RunInBackground([]() -> EVP_CIPHER* {
    const engine::CryptoLibrary* crypto = engine::LoadCryptoLibrary();
    if (!crypto) return nullptr;
    // No clean-up handler at exit: none can then run while this is still at work, and the
    // table lives as long as the process.
    crypto->OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    return crypto->EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
  });
  return s_cipher;
}

const EVP_CIPHER* SaveCipher() { return CipherPreparation().get(); }

// Where a damaged file is kept: "<file>.damaged", or "<file>.damaged.2", ... when an earlier
// damage already holds that name, so that no kept file is ever replaced.
std::string FreeAsideName(const std::string& _path) {
  std::string name = _path + ".damaged";
  for (int n = 2; engine::FileExists(name); ++n) name = _path + ".damaged." + std::to_string(n);
  return name;
}

// The record files, the only ones a journal may name. The rest journal goes with what the
// player gains: a rest is never on disk without its reward, nor the reward without its rest.
constexpr const char* RECORD_FILES[] = {
    "Save/j_cpt_user_anima_box_data.bin", "Save/j_user_anima_record_data.bin", "Save/cpt_j_user_event_flag_data.bin",
    "Save/j_user_setting_data.bin",       "Save/j_user_rest_journal_data.bin", "Save/cpt_j_user_data.bin",
};

// Where a record goes in an operation: what the player gains first, the player record (stars and
// nuts paid) last.
size_t WriteRank(const std::string& _localPath) {
  for (size_t i = 0; i < std::size(RECORD_FILES); ++i) {
    if (_localPath == RECORD_FILES[i]) return i;
  }
  return std::size(RECORD_FILES);
}

uint32_t ContentCrc(const std::string& _content) { return Crc32::CalcUtf8(_content); }

std::string JournalFullPath() { return engine::JoinPath(S().writable, SaveStore::JOURNAL_PATH); }

struct JournalEntry {
  std::string localPath;
  std::string content;
};

std::string JournalText(const std::vector<JournalEntry>& _entries) {
  nlohmann::ordered_json records = nlohmann::ordered_json::array();
  for (const JournalEntry& e : _entries) {
    nlohmann::ordered_json r;
    r["file"] = e.localPath;
    r["crc"] = ContentCrc(e.content);
    r["content"] = e.content;
    records.push_back(std::move(r));
  }
  nlohmann::ordered_json doc;
  doc["journal"] = 1;
  doc["records"] = std::move(records);
  return doc.dump();
}

// The entries of a journal file; nothing, with `_why`, when it is not one this store wrote.
std::optional<std::vector<JournalEntry>> ParseJournal(const std::string& _text, std::string& _why) {
  const nlohmann::json doc = nlohmann::json::parse(_text, nullptr, /*allow_exceptions=*/false);
  const auto records = doc.is_object() ? doc.find("records") : doc.end();
  if (!doc.is_object() || records == doc.end() || !records->is_array()) {
    _why = "not a journal of the save store";
    return std::nullopt;
  }
  std::vector<JournalEntry> out;
  for (const nlohmann::json& r : *records) {
    const auto file = r.is_object() ? r.find("file") : r.end();
    if (!r.is_object() || file == r.end() || !file->is_string() || !r.contains("content") || !r["content"].is_string() ||
        !r.contains("crc") || !r["crc"].is_number_unsigned()) {
      _why = "an entry lacks its file, checksum or content";
      return std::nullopt;
    }
    JournalEntry e{file->get<std::string>(), r["content"].get<std::string>()};
    if (WriteRank(e.localPath) == std::size(RECORD_FILES)) {
      _why = "it names \"" + e.localPath + "\", which is not a record file";
      return std::nullopt;
    }
    if (r["crc"].get<uint64_t>() != ContentCrc(e.content) || e.content.size() > SaveStore::MAX_FILE_BYTES) {
      _why = "the content for " + e.localPath + " does not match its checksum";
      return std::nullopt;
    }
    out.push_back(std::move(e));
  }
  return out;
}

// Finishes the operation a journal on disk commits to: every record it lists gets its content.
// What cannot be written now is kept as pending content, so the records still build from it.
void RecoverJournal() {
  StoreState& s = S();
  s.pending.clear();
  s.journalOnDisk = false;
  const std::string journal = JournalFullPath();
  if (!engine::FileExists(journal)) return;
  std::string why;
  const auto text = engine::ReadWholeFile(journal, &why, SaveStore::MAX_FILE_BYTES * std::size(RECORD_FILES) + 65536);
  std::optional<std::vector<JournalEntry>> entries;
  if (text) entries = ParseJournal(*text, why);
  if (!entries) {
    // Written by rename, a journal is whole or absent; one that does not read was not written
    // by this store and commits to nothing.
    const std::string aside = FreeAsideName(journal);
    std::string error;
    if (!engine::RenameFile(journal, aside, &error)) engine::Log::Error("[SaveStore] {}", error);
    engine::Log::Error("[SaveStore] {}: {}; it was kept aside and the records stay as they are", SaveStore::JOURNAL_PATH, why);
    return;
  }
  bool allWritten = true;
  for (const JournalEntry& e : *entries) {
    const std::string full = engine::JoinPath(s.writable, e.localPath);
    if (engine::ReadWholeFile(full, nullptr, SaveStore::MAX_FILE_BYTES) == e.content) continue;
    std::string error;
    if (!engine::WriteFileKeepingBackup(full, e.content, &error)) {
      engine::Log::Error("[SaveStore] {}: the last operation could not be finished: {}", e.localPath, error);
      s.pending[e.localPath] = e.content;
      allWritten = false;
    }
  }
  if (allWritten && engine::RemoveFile(journal)) {
    engine::Log::Info("[SaveStore] the last operation, cut short, was finished ({} records)", entries->size());
    return;
  }
  s.journalOnDisk = true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// FStream

bool FStream::Initialize(const std::string& _rootFileDir) {
  m_rootFileDir = _rootFileDir;
  if (!m_rootFileDir.empty() && m_rootFileDir.back() != '/' && m_rootFileDir.back() != '\\') m_rootFileDir += '/';
  return true;
}

std::optional<std::string> FStream::ReadBinaly(const std::string& _filePath, std::string* _error) const {
  return engine::ReadWholeFile(m_rootFileDir + _filePath, _error, SaveStore::MAX_FILE_BYTES);
}

bool FStream::WriteBinaly(const std::string& _filePath, bool _append, std::string_view _buffer, std::string* _error) const {
  const std::string path = m_rootFileDir + _filePath;
  if (!_append) return engine::WriteFileKeepingBackup(path, _buffer, _error);
  std::string content;
  if (engine::FileExists(path)) {
    auto old = engine::ReadWholeFile(path, _error, SaveStore::MAX_FILE_BYTES);
    if (!old) return false;
    content = std::move(*old);
  }
  content.append(_buffer);
  return engine::WriteFileKeepingBackup(path, content, _error);
}

// ---------------------------------------------------------------------------------------------
// StringCryptioner

std::optional<std::vector<uint8_t>> StringCryptioner::StrToByte(std::string_view _str) {
  if (_str.size() % 4 != 0) return std::nullopt;
  size_t padding = 0;
  for (size_t i = 0; i < _str.size(); ++i) {
    const char c = _str[i];
    if (c == '=') {
      // Padding only at the very end, at most two characters.
      if (i + 2 < _str.size()) return std::nullopt;
      ++padding;
    } else if (padding > 0 || !IsBase64Char(c)) {
      return std::nullopt;
    }
  }
  std::vector<uint8_t> out(_str.size() / 4 * 3);
  if (_str.empty()) return out;
  const engine::CryptoLibrary* crypto = engine::LoadCryptoLibrary();
  if (!crypto) return std::nullopt;
  const int n = crypto->EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(_str.data()), static_cast<int>(_str.size()));
  if (n < 0) return std::nullopt;
  out.resize(static_cast<size_t>(n) - padding);
  return out;
}

std::string StringCryptioner::ByteToStr(std::span<const uint8_t> _bytes) {
  std::string out((_bytes.size() + 2) / 3 * 4, '\0');
  if (_bytes.empty()) return out;
  const int n = engine::Crypto().EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), _bytes.data(), static_cast<int>(_bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

void StringCryptioner::StartPreparation() { (void)CipherPreparation(); }

std::optional<std::string> StringCryptioner::Encryption(std::string_view _text) const {
  if (key.size() != 32 || iv.size() != 16) return std::nullopt;
  const EVP_CIPHER* cipher = SaveCipher();
  if (!cipher) return std::nullopt;
  CipherCtx ctx(engine::Crypto().EVP_CIPHER_CTX_new(), engine::Crypto().EVP_CIPHER_CTX_free);
  if (!ctx || engine::Crypto().EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.data()) != 1) return std::nullopt;
  std::vector<uint8_t> out(_text.size() + 16);
  int len = 0;
  int total = 0;
  if (engine::Crypto().EVP_EncryptUpdate(ctx.get(), out.data(), &len, reinterpret_cast<const unsigned char*>(_text.data()),
                        static_cast<int>(_text.size())) != 1) {
    return std::nullopt;
  }
  total = len;
  if (engine::Crypto().EVP_EncryptFinal_ex(ctx.get(), out.data() + total, &len) != 1) return std::nullopt;
  total += len;
  out.resize(static_cast<size_t>(total));
  return ByteToStr(out);
}

std::optional<std::string> StringCryptioner::Decryption(std::string_view _cipher, std::string* _error) const {
  auto fail = [&](const char* _what) -> std::optional<std::string> {
    if (_error) *_error = _what;
    return std::nullopt;
  };
  if (key.size() != 32 || iv.size() != 16) return fail("the save store's key or IV is unusable");
  const auto bytes = StrToByte(_cipher);
  if (!bytes) return fail("the content is not Base64 text");
  if (bytes->empty() || bytes->size() % 16 != 0) return fail("the content is not whole cipher blocks (truncated?)");
  const EVP_CIPHER* cipher = SaveCipher();
  if (!cipher) return fail("the cipher cannot be set up");
  CipherCtx ctx(engine::Crypto().EVP_CIPHER_CTX_new(), engine::Crypto().EVP_CIPHER_CTX_free);
  if (!ctx || engine::Crypto().EVP_DecryptInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.data()) != 1) {
    return fail("the cipher cannot be set up");
  }
  std::string plain(bytes->size() + 16, '\0');
  int len = 0;
  int total = 0;
  if (engine::Crypto().EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, bytes->data(),
                        static_cast<int>(bytes->size())) != 1) {
    return fail("the content cannot be decrypted");
  }
  total = len;
  if (engine::Crypto().EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + total, &len) != 1) {
    return fail("the content cannot be decrypted (wrong key or damaged file)");
  }
  total += len;
  plain.resize(static_cast<size_t>(total));
  if (!IsValidUtf8(plain)) return fail("the decrypted content is not UTF-8 text (wrong key or damaged file)");
  const size_t end = plain.find_first_of("\r\n");
  if (end != std::string::npos) plain.resize(end);
  return plain;
}

// ---------------------------------------------------------------------------------------------
// SaveStore

bool SaveStore::Setup(const std::string& _readOnlyFolder, const std::string& _writableFolder, std::string* _error) {
  StoreState& s = S();
  s.isSetup = false;
  s.writable = _writableFolder;
  const std::string label = CONFIG_PATH;
  auto fail = [&](const std::string& _what) {
    s.error = label + ": " + _what;
    if (_error) *_error = s.error;
    return false;
  };
  // Without the cryptography library no record can be read or written: the store is not set up
  // (and no record is taken for damaged).
  std::string libraryError;
  if (!engine::LoadCryptoLibrary(&libraryError)) return fail(libraryError);
  std::string readError;
  const auto text = engine::ReadWholeFile(engine::JoinPath(_readOnlyFolder, CONFIG_PATH), &readError, 64 * 1024);
  if (!text) return fail(readError);
  const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return fail("not a JSON object");
  const auto key = doc.find("CryptionKey");
  const auto iv = doc.find("CryptionIV");
  if (key == doc.end() || !key->is_string()) return fail("\"CryptionKey\" is missing");
  if (iv == doc.end() || !iv->is_string()) return fail("\"CryptionIV\" is missing");
  const auto keyBytes = StringCryptioner::StrToByte(key->get<std::string>());
  const auto ivBytes = StringCryptioner::StrToByte(iv->get<std::string>());
  // The values themselves are secret: messages say only what is wrong with them.
  if (!keyBytes || keyBytes->size() != 32) return fail("\"CryptionKey\" must be the Base64 text of 32 bytes");
  if (!ivBytes || ivBytes->size() != 16) return fail("\"CryptionIV\" must be the Base64 text of 16 bytes");
  s.key = key->get<std::string>();
  s.iv = iv->get<std::string>();
  s.error.clear();
  s.isSetup = true;
  RecoverJournal();
  return true;
}

bool SaveStore::IsSetup() noexcept { return S().isSetup; }
const std::string& SaveStore::SetupError() noexcept { return S().error; }
const std::string& SaveStore::WritableFolder() noexcept { return S().writable; }
const std::string& SaveStore::CryptionKey() noexcept { return S().key; }
const std::string& SaveStore::CryptionIV() noexcept { return S().iv; }
const std::vector<SaveStore::Damage>& SaveStore::Damaged() noexcept { return S().damaged; }

void SaveStore::ReportDamage(const std::string& _localPath, std::string _message) {
  for (Damage& d : S().damaged) {
    if (d.localPath == _localPath) {
      d.message = std::move(_message);
      return;
    }
  }
  S().damaged.push_back({_localPath, std::move(_message)});
}

void SaveStore::SetAsideDamaged(const FStream& _fs, const std::string& _localPath) {
  const std::string path = _fs.RootFileDir() + _localPath;
  for (const std::string& file : {path, path + ".bak"}) {
    std::string error;
    if (engine::FileExists(file) && !engine::RenameFile(file, FreeAsideName(file), &error)) {
      engine::Log::Error("[SaveStore] {}", error);
    }
  }
  auto& list = S().damaged;
  std::erase_if(list, [&](const Damage& _d) { return _d.localPath == _localPath; });
}

void SaveStore::NoteSaveResult(const std::string& _localPath, bool _ok, const std::string& _error) {
  StoreState& s = S();
  if (_ok && s.behind.empty()) {
    if (s.savingFails) engine::Log::Info("[SaveStore] {}: saved again; no record is behind", _localPath);
    s.savingFails = false;
    s.notice.reset();
    return;
  }
  if (_ok) return;
  if (!s.savingFails) s.notice = _error;
  s.savingFails = true;
}

size_t SaveStore::RecordsBehind() noexcept { return S().behind.size(); }

std::optional<std::string> SaveStore::PendingContent(const std::string& _localPath) {
  const auto it = S().pending.find(_localPath);
  if (it == S().pending.end()) return std::nullopt;
  return it->second;
}

void SaveStore::ForgetPendingContent(const std::string& _localPath) { S().pending.erase(_localPath); }

bool SaveStore::SaveRecords(std::initializer_list<RecordFile*> _records) {
  return SaveRecords(std::vector<RecordFile*>(_records));
}

namespace {

void SetBehind(RecordFile* _record, bool _isBehind, std::vector<RecordFile*>& _behind) {
  const auto it = std::find(_behind.begin(), _behind.end(), _record);
  if (_isBehind && it == _behind.end()) _behind.push_back(_record);
  if (!_isBehind && it != _behind.end()) _behind.erase(it);
}

}  // namespace

bool SaveStore::SaveRecords(const std::vector<RecordFile*>& _records) {
  StoreState& s = S();
  // The operation: the records asked for and every record behind, each once, in write order.
  std::vector<RecordFile*> records;
  for (RecordFile* r : _records) {
    if (r && std::find(records.begin(), records.end(), r) == records.end()) records.push_back(r);
  }
  for (RecordFile* r : s.behind) {
    if (std::find(records.begin(), records.end(), r) == records.end()) records.push_back(r);
  }
  std::stable_sort(records.begin(), records.end(), [](const RecordFile* _a, const RecordFile* _b) {
    return WriteRank(_a->GetLocalPath()) < WriteRank(_b->GetLocalPath());
  });
  if (records.empty()) return true;
  const std::string first = records.front()->GetLocalPath();

  // Nothing is written unless every record can be: the operation lands whole or not at all.
  auto refuse = [&](RecordFile* _culprit, const std::string& _why, bool _isWriteFailure) {
    const std::string message = std::string(_culprit->GetLocalPath()) + ": cannot save: " + _why;
    engine::Log::Error("[SaveStore] {}", message);
    for (RecordFile* r : records) {
      r->m_lastError = message;
      if (!r->m_isDamaged) {
        r->m_isBehind = true;
        SetBehind(r, true, s.behind);
      }
    }
    if (_isWriteFailure) NoteSaveResult(first, false, message);
    return false;
  };
  std::vector<JournalEntry> entries;
  for (RecordFile* r : records) {
    if (!IsSetup()) return refuse(r, SetupError(), false);
    // The damaged file waits for the player's choice; writing now would replace it.
    if (r->m_isDamaged) return refuse(r, "not saved while the damaged file awaits the player's choice", false);
    auto content = r->EncodeFile();
    if (!content) return refuse(r, "the content cannot be encrypted", true);
    if (content->size() > MAX_FILE_BYTES) {
      return refuse(r,
                    "its " + std::to_string(content->size() / (1024 * 1024)) + " MiB would pass the limit of " +
                        std::to_string(MAX_FILE_BYTES / (1024 * 1024)) + " MiB that a start can read back",
                    true);
    }
    entries.push_back({r->GetLocalPath(), std::move(*content)});
  }

  const bool useJournal = records.size() > 1 || s.journalOnDisk;
  if (useJournal) {
    std::string error;
    if (!engine::WriteFileAtomic(JournalFullPath(), JournalText(entries), &error)) return refuse(records.front(), error, true);
    s.journalOnDisk = true;
  }
  bool allLanded = true;
  std::string failure;
  for (size_t i = 0; i < records.size(); ++i) {
    RecordFile* r = records[i];
    std::string error;
    if (!r->m_DataFS.WriteBinaly(r->GetLocalPath(), false, entries[i].content, &error)) {
      r->m_lastError = std::string(r->GetLocalPath()) + ": cannot save: " + error;
      engine::Log::Error("[SaveStore] {}", r->m_lastError);
      if (failure.empty()) failure = r->m_lastError;
      r->m_isBehind = true;
      SetBehind(r, true, s.behind);
      allLanded = false;
      continue;
    }
    r->m_lastError.clear();
    r->m_isBehind = false;
    SetBehind(r, false, s.behind);
    s.pending.erase(r->GetLocalPath());
    r->OnSaved();
  }
  // With every record in place the journal commits to nothing more; while one is behind it stays,
  // so that a start finishes what this session could not.
  if (useJournal && allLanded && engine::RemoveFile(JournalFullPath())) s.journalOnDisk = false;
  if (!allLanded) {
    NoteSaveResult(first, false, failure);
    return false;
  }
  NoteSaveResult(first, true, {});
  return true;
}

std::optional<std::string> SaveStore::TakeWriteFailureNotice() {
  std::optional<std::string> out = std::move(S().notice);
  S().notice.reset();
  return out;
}

bool SaveStore::IsSavingFailing() noexcept { return S().savingFails; }

void SaveStore::Reset() {
  for (RecordFile* r : S().behind) r->m_isBehind = false;
  S() = StoreState{};
}

// ---------------------------------------------------------------------------------------------
// Envelope

std::optional<std::string> EncodeRecordFile(const std::string& _json, const StringCryptioner* _cipher) {
  if (!_cipher) return _json;
  return _cipher->Encryption(_json);
}

std::optional<nlohmann::json> DecodeRecordFile(const std::string& _bytes, const StringCryptioner* _cipher, std::string* _error) {
  std::string text;
  if (_cipher) {
    auto plain = _cipher->Decryption(_bytes, _error);
    if (!plain) return std::nullopt;
    text = std::move(*plain);
  } else {
    if (!IsValidUtf8(_bytes)) {
      if (_error) *_error = "the content is not UTF-8 text";
      return std::nullopt;
    }
    text = _bytes;
  }
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    if (_error) *_error = text.empty() ? "the content is empty" : "the content is not valid JSON (truncated or damaged)";
    return std::nullopt;
  }
  if (!doc.is_object()) {
    if (_error) *_error = "the content is not a JSON object";
    return std::nullopt;
  }
  return doc;
}

// ---------------------------------------------------------------------------------------------
// RecordFile

RecordFile::~RecordFile() { std::erase(S().behind, this); }

void RecordFile::DeleteDataFile() {
  const std::string path = GetFullPath();
  // Without its backup too, the start after this one would take the backup for a cut-short save.
  for (const std::string& file : {path + ".bak", path}) {
    if (engine::FileExists(file)) (void)engine::RemoveFile(file);
  }
  SaveStore::ForgetPendingContent(GetLocalPath());
}

std::optional<std::string> RecordFile::EncodeFile() const {
  return EncodeRecordFile(FileJson().dump(), m_encrypted ? &m_Cryptioner : nullptr);
}

bool RecordFile::InitializeFile() {
  m_CryptionKey = SaveStore::CryptionKey();
  m_CryptionIV = SaveStore::CryptionIV();
  if (m_encrypted) {
    m_Cryptioner.key = StringCryptioner::StrToByte(m_CryptionKey).value_or(std::vector<uint8_t>{});
    m_Cryptioner.iv = StringCryptioner::StrToByte(m_CryptionIV).value_or(std::vector<uint8_t>{});
  }
  m_DataFS.Initialize(SaveStore::WritableFolder());
  ResetValues();
  const std::string full = GetFullPath();
  std::string error;
  const std::string folder = full.substr(0, full.find_last_of('/') + 1);
  if (!folder.empty() && !engine::FileExists(folder) && !engine::MakeFolders(folder, &error)) {
    engine::Log::Error("[SaveStore] {}", error);
    // The player is told this cause, not the missing folder that every save then runs into.
    SaveStore::NoteSaveResult(GetLocalPath(), false, std::string(GetLocalPath()) + ": cannot save: " + error);
  }
  return engine::FileExists(full) || engine::FileExists(full + ".bak");
}

bool RecordFile::BuildJson(const std::function<bool(const nlohmann::json&, std::string&)>& _take) {
  const std::string local = GetLocalPath();
  const std::string full = GetFullPath();
  const StringCryptioner* cipher = m_encrypted ? &m_Cryptioner : nullptr;
  m_isDamaged = false;
  // A journal that could not be finished at start holds this record's newest content.
  if (const auto pending = SaveStore::PendingContent(local)) {
    std::string why;
    auto doc = DecodeRecordFile(*pending, cipher, &why);
    if (doc && _take(*doc, why)) {
      engine::Log::Warning("[SaveStore] {}: built from the journal of the last operation; it is saved again at the next save",
                           local);
      m_isBehind = true;
      SaveStore::NoteSaveResult(local, false, local + ": cannot save: the last operation could not be finished");
      S().behind.push_back(this);
      m_lastError.clear();
      return true;
    }
    engine::Log::Error("[SaveStore] {}: the journal's content does not load: {}", local, why);
  }
  // Reads and decodes one candidate file, keeping its bytes; `_why` says what is wrong with it.
  struct Candidate {
    std::string bytes;
    nlohmann::json doc;
  };
  auto readFile = [&](const std::string& _path, std::string& _why) -> std::optional<Candidate> {
    auto bytes = engine::ReadWholeFile(_path, &_why, SaveStore::MAX_FILE_BYTES);
    if (!bytes) return std::nullopt;
    auto doc = DecodeRecordFile(*bytes, cipher, &_why);
    if (!doc) return std::nullopt;
    return Candidate{std::move(*bytes), std::move(*doc)};
  };
  const bool hasFile = engine::FileExists(full);
  const bool hasBackup = engine::FileExists(full + ".bak");
  std::string why;
  std::optional<Candidate> file = hasFile ? readFile(full, why) : std::nullopt;
  // A file that decodes to none of this record's values (`{}`, another record's content) is
  // taken only when no good backup can stand in.
  bool fileReadAsNothing = false;
  if (file) {
    if (HoldsOwnValues(file->doc)) {
      if (_take(file->doc, why)) {
        m_lastError.clear();
        return true;
      }
      file.reset();
    } else {
      fileReadAsNothing = true;
      why = "the file holds none of the record's values (empty, or another record's content)";
    }
  }
  if (!hasFile && !hasBackup) {
    // Only a failed first write gets here; the defaults stand.
    m_lastError = local + ": the file is missing";
    engine::Log::Warning("[SaveStore] {}; the record keeps its default values", m_lastError);
    return true;
  }
  std::string fileWhy = hasFile ? why : "the file is missing";
  std::string backupWhy = "there is no backup";
  std::optional<Candidate> backup = hasBackup ? readFile(full + ".bak", backupWhy) : std::nullopt;
  if (backup && !HoldsOwnValues(backup->doc)) {
    backup.reset();
    backupWhy = "the backup holds none of the record's values";
  }
  if (backup && _take(backup->doc, backupWhy)) {
    std::string error;
    const std::string aside = FreeAsideName(full);
    // Put the good content back in place so that the file exists again; a damaged file that
    // cannot be kept aside stays where it is rather than be written over.
    if (hasFile && !engine::RenameFile(full, aside, &error)) {
      engine::Log::Error("[SaveStore] {}", error);
    } else if (!engine::WriteFileAtomic(full, backup->bytes, &error)) {
      engine::Log::Error("[SaveStore] {}", error);
    }
    engine::Log::Warning("[SaveStore] {}: {}; the backup was used{}", local, fileWhy,
                         hasFile ? " and the damaged file kept as " + aside.substr(m_DataFS.RootFileDir().size()) : "");
    m_lastError.clear();
    return true;
  }
  if (fileReadAsNothing) {
    // Nothing better exists: the file is what the player has, read as the defaults it holds.
    ResetValues();
    std::string takeWhy;
    if (_take(file->doc, takeWhy)) {
      engine::Log::Warning("[SaveStore] {}: {}; with no good backup it is read as it is", local, fileWhy);
      m_lastError.clear();
      return true;
    }
    fileWhy = takeWhy;
  }
  ResetValues();
  m_isDamaged = true;
  m_lastError = local + ": " + fileWhy + (hasBackup ? "; its backup is damaged too: " + backupWhy : "; " + backupWhy);
  engine::Log::Error("[SaveStore] {}", m_lastError);
  SaveStore::ReportDamage(local, m_lastError);
  return false;
}

void RecordFile::StartOver() {
  SaveStore::SetAsideDamaged(m_DataFS, GetLocalPath());
  m_isDamaged = false;
  ResetValues();
  (void)SaveValues();
}

// ---------------------------------------------------------------------------------------------
// Members

namespace {

bool WrongType(const char* _name, const char* _expected, std::string& _error) {
  _error = std::string("member \"") + _name + "\" is not " + _expected;
  return false;
}

}  // namespace

bool ReadMember(const nlohmann::json& _obj, const char* _name, uint32_t& _out, std::string& _error) {
  const auto it = _obj.find(_name);
  if (it == _obj.end()) return true;
  if (!it->is_number_unsigned() || it->get<uint64_t>() > 0xFFFFFFFFull)
    return WrongType(_name, "an unsigned 32-bit number", _error);
  _out = static_cast<uint32_t>(it->get<uint64_t>());
  return true;
}

bool ReadMember(const nlohmann::json& _obj, const char* _name, int32_t& _out, std::string& _error) {
  const auto it = _obj.find(_name);
  if (it == _obj.end()) return true;
  if (!it->is_number_integer()) return WrongType(_name, "a 32-bit number", _error);
  const int64_t v =
      it->is_number_unsigned() ? (it->get<uint64_t>() > 0x7FFFFFFFull ? INT64_MAX : it->get<int64_t>()) : it->get<int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) return WrongType(_name, "a 32-bit number", _error);
  _out = static_cast<int32_t>(v);
  return true;
}

bool ReadMember(const nlohmann::json& _obj, const char* _name, int64_t& _out, std::string& _error) {
  const auto it = _obj.find(_name);
  if (it == _obj.end()) return true;
  if (!it->is_number_integer() || (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))) {
    return WrongType(_name, "a 64-bit number", _error);
  }
  _out = it->get<int64_t>();
  return true;
}

bool ReadMember(const nlohmann::json& _obj, const char* _name, bool& _out, std::string& _error) {
  const auto it = _obj.find(_name);
  if (it == _obj.end()) return true;
  if (!it->is_boolean()) return WrongType(_name, "true or false", _error);
  _out = it->get<bool>();
  return true;
}

bool ReadMember(const nlohmann::json& _obj, const char* _name, std::string& _out, std::string& _error) {
  const auto it = _obj.find(_name);
  if (it == _obj.end()) return true;
  if (!it->is_string()) return WrongType(_name, "a text", _error);
  _out = it->get<std::string>();
  return true;
}

const nlohmann::json* ReadList(const nlohmann::json& _obj, std::string& _error) {
  static const nlohmann::json s_empty = nlohmann::json::array();
  const auto it = _obj.find("list");
  if (it == _obj.end()) return &s_empty;
  if (!it->is_array()) {
    _error = "member \"list\" is not an array";
    return nullptr;
  }
  return &*it;
}

}  // namespace game

namespace game {

bool HoldsAnyMember(const nlohmann::json& _doc, std::initializer_list<const char*> _names) {
  if (!_doc.is_object()) return false;
  return std::any_of(_names.begin(), _names.end(), [&](const char* _n) { return _doc.contains(_n); });
}

bool HoldsListOf(const nlohmann::json& _doc, const char* _idMember) {
  const auto it = _doc.is_object() ? _doc.find("list") : _doc.end();
  if (it == _doc.end() || !it->is_array()) return false;
  return std::all_of(it->begin(), it->end(), [&](const nlohmann::json& _e) { return _e.is_object() && _e.contains(_idMember); });
}

}  // namespace game
