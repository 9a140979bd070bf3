/*
 * Packs the files of a save folder into one zip archive with a checksummed manifest, and puts such
 * an archive back in place of the current saves. Export reads and hashes the records first, then
 * builds the archive under a temporary name and renames it over the target. Import runs the other
 * way: it verifies the manifest, then the records against it, then decodes the known ones, and
 * only after that touches the save folder, by way of a staging folder and a backup. Refusals in
 * both come back as a result with a one-line reason.
 */
#include "game/save/save_transfer.h"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "engine/codec_libraries.h"
#include "engine/files.h"
#include "game/save/save_store.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_anima_record_data.h"
#include "game/save/user_data.h"
#include "game/save/user_event_flag_data.h"
#include "game/save/user_rest_journal_data.h"
#include "game/save/user_setting_data.h"

namespace game {
namespace {

namespace fs = std::filesystem;

constexpr const char* SAVE_FOLDER = "Save";
constexpr const char* ENTRY_PREFIX = "Save/";
// More files than the store could ever keep is not an export of ours.
constexpr size_t MAX_FILES = 64;

// Discarding drops pending changes and frees the handle without writing, so an early return in
// Export leaves no half-built archive behind. A handle that libzip has already freed must be
// released from the pointer first.
struct ZipCloser {
  void operator()(zip_t* _z) const noexcept { engine::Zip().discard(_z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

SaveTransferResult Fail(std::string _why) {
  SaveTransferResult r;
  r.message = std::move(_why);
  return r;
}

// Both ways need libzip and libcrypto: the reason when either cannot be opened.
std::optional<std::string> MissingLibrary() {
  std::string why;
  // The second library is not tried when the first fails, so the reason is that of the first
  // failure. Export and Import ask this before they use either library.
  if (!engine::LoadZipLibrary(&why) || !engine::LoadCryptoLibrary(&why)) return why;
  return std::nullopt;
}

bool EndsWith(const std::string& _s, std::string_view _end) {
  // The size test comes first because the subtraction is unsigned and would wrap for a name
  // shorter than the ending.
  return _s.size() >= _end.size() && _s.compare(_s.size() - _end.size(), _end.size(), _end) == 0;
}

// The records, for the check that each one present decodes with the store's key.
struct KnownRecord {
  std::string name;  // inside "Save/"
  bool encrypted;
};
std::vector<KnownRecord> KnownRecords() {
  const UserData user;
  const UserAnimaBoxData box;
  const UserAnimaRecordData record;
  const UserEventFlagData flags;
  const UserSettingData settings;
  const UserRestJournalData journal;
  std::vector<KnownRecord> out;
  // Only the path and the encrypted flag are asked of these objects; the values they hold play no
  // part.
  for (const RecordFile* r : std::initializer_list<const RecordFile*>{&user, &box, &record, &flags, &settings, &journal}) {
    const std::string local = r->GetLocalPath();
    // "Save/j_cpt_user_anima_box_data.bin" has its slash at 4, so the name starts at 5. A path
    // without a slash would be kept whole, since npos + 1 is 0.
    out.push_back({local.substr(local.find('/') + 1), r->IsEncrypted()});
  }
  return out;
}

// A record's name as an archive may give it: one plain file name, nothing that leaves the folder.
bool IsPlainName(const std::string& _name) {
  // A zero byte is refused too: JSON strings can hold one, but the name is later passed on as a C
  // string, which would end there and mean another file.
  return !_name.empty() && _name != "." && _name != ".." && _name.find('/') == std::string::npos &&
         _name.find('\\') == std::string::npos && _name.find('\0') == std::string::npos;
}

// Returns the whole entry, or nothing with the reason in _why. An empty entry is a valid result,
// so callers test the optional and not the string.
std::optional<std::string> ReadEntry(zip_t* _zip, const std::string& _name, std::string& _why) {
  const zip_int64_t index = engine::Zip().name_locate(_zip, _name.c_str(), 0);
  if (index < 0) {
    _why = "\"" + _name + "\" is missing";
    return std::nullopt;
  }
  zip_stat_t st;
  engine::Zip().stat_init(&st);
  // libzip flags which fields of the stat it filled in; without the size flag, st.size must not be
  // used for the buffer below.
  if (engine::Zip().stat_index(_zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
    _why = "\"" + _name + "\" cannot be read";
    return std::nullopt;
  }
  // The size comes from the archive, so it is bounded before a buffer of that size is allocated.
  // Export reads the records under the same limit.
  if (st.size > SaveStore::MAX_FILE_BYTES) {
    _why = "\"" + _name + "\" is too large for a record";
    return std::nullopt;
  }
  zip_file_t* f = engine::Zip().fopen_index(_zip, static_cast<zip_uint64_t>(index), 0);
  if (!f) {
    _why = "\"" + _name + "\" cannot be read: " + engine::Zip().strerror(_zip);
    return std::nullopt;
  }
  std::string bytes(static_cast<size_t>(st.size), '\0');
  const zip_int64_t got = bytes.empty() ? 0 : engine::Zip().fread(f, bytes.data(), bytes.size());
  // Closing checks the entry's CRC-32 against what was read.
  const int closed = engine::Zip().fclose(f);
  if (got != static_cast<zip_int64_t>(bytes.size()) || closed != 0) {
    _why = "\"" + _name + "\" is damaged in the archive";
    return std::nullopt;
  }
  return bytes;
}

// Renames change the parent folder's entries, and on Linux these are sure to be on disk only after
// an fsync of the folder itself. O_DIRECTORY makes the open fail for anything but a folder.
bool SyncFolder(const std::string& _path) {
  const int fd = ::open(_path.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Exchanges two folders in one atomic step where the system can (Linux's renameat2); false when
// it cannot, and nothing moved.
bool SwapFolders(const fs::path& _a, const fs::path& _b) {
#ifdef RENAME_EXCHANGE
  // The exchange needs both paths to exist, which is why Import takes this way only when there is
  // a current save folder.
  return ::renameat2(AT_FDCWD, _a.c_str(), AT_FDCWD, _b.c_str(), RENAME_EXCHANGE) == 0;
#else
  (void)_a;
  (void)_b;
  return false;
#endif
}

std::string FreeBackupName(const fs::path& _parent) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string name = std::string(SAVE_FOLDER) + ".backup-" + stamp;
  std::error_code ec;
  // Two backups within one second would share a stamp. The first keeps the plain name, the next
  // gets "-2", then "-3", and so on until a name is free.
  for (int n = 2; fs::exists(_parent / name, ec); ++n)
    name = std::string(SAVE_FOLDER) + ".backup-" + stamp + "-" + std::to_string(n);
  return name;
}

}  // namespace

bool SaveTransfer::IsCarried(const std::string& _name) {
  // front() needs a name that is not empty, which IsPlainName has settled by then. Import relies
  // on this test as well, to keep the names of a manifest inside the staging folder.
  if (!IsPlainName(_name) || _name.front() == '.') return false;
  if (EndsWith(_name, ".tmp") || EndsWith(_name, ".bak") || EndsWith(_name, ".damaged")) return false;
  // "<file>.damaged.N"
  const size_t at = _name.rfind(".damaged.");
  if (at != std::string::npos) {
    // ".damaged." is 9 characters long. "a.bin.damaged.12" leaves "12" and is not carried, while
    // "a.bin.damaged.old" leaves "old" and is.
    const std::string rest = _name.substr(at + 9);
    if (!rest.empty() && std::all_of(rest.begin(), rest.end(), [](char _c) { return _c >= '0' && _c <= '9'; })) return false;
  }
  return true;
}

std::string SaveTransfer::Sha256Hex(const std::string& _bytes) {
  // The buffer has room for the largest digest of the library; SHA-256 fills 32 bytes of it, which
  // gives 64 hex digits.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  engine::Crypto().EVP_Digest(_bytes.data(), _bytes.size(), digest, &length, engine::Crypto().EVP_sha256(), nullptr);
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0xaf becomes "af". The digits are lower case, and Import compares
    // them as text, so a manifest with upper-case sums would not match.
    out.push_back(HEX[digest[i] >> 4]);
    out.push_back(HEX[digest[i] & 15]);
  }
  return out;
}

int SaveTransfer::CompareVersions(const std::string& _a, const std::string& _b) {
  auto parts = [](const std::string& _v) {
    std::vector<long> out;
    size_t start = 0;
    // The bound is inclusive so that an empty string still yields one part, 0. from_chars stops at
    // the first character that is no digit, so "2-beta" counts as 2.
    while (start <= _v.size()) {
      const size_t end = std::min(_v.find('.', start), _v.size());
      long n = 0;
      std::from_chars(_v.data() + start, _v.data() + end, n);
      out.push_back(n);
      start = end + 1;
    }
    return out;
  };
  std::vector<long> a = parts(_a), b = parts(_b);
  // The shorter list is filled with zeros, so "1.1" equals "1.1.0". The parts compare as numbers
  // from the left, which makes "1.10" newer than "1.9".
  a.resize(std::max(a.size(), b.size()), 0);
  b.resize(a.size(), 0);
  return a < b ? -1 : (a == b ? 0 : 1);
}

SaveTransferResult SaveTransfer::Export(const std::string& _file) const {
  if (const auto why = MissingLibrary()) return Fail("cannot export: " + *why);
  const fs::path folder = fs::path(m_writable) / SAVE_FOLDER;
  std::error_code ec;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(ec) && IsCarried(name)) names.push_back(name);
  }
  // A missing folder is no read error here: the loop finds nothing and the next check reports that
  // there are no saves.
  if (ec && ec != std::errc::no_such_file_or_directory)
    return Fail("cannot read the save folder " + folder.string() + ": " + ec.message());
  if (names.empty()) return Fail("there are no saves to export in " + folder.string());
  // A folder is listed in no set order; sorting gives the manifest and the archive the same order
  // each time.
  std::sort(names.begin(), names.end());

  // The contents stay alive until the archive is closed: libzip reads them then.
  std::vector<std::string> contents;
  contents.reserve(names.size());
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  for (const std::string& name : names) {
    std::string why;
    auto bytes = engine::ReadWholeFile((folder / name).string(), &why, SaveStore::MAX_FILE_BYTES);
    if (!bytes) return Fail("cannot read " + name + ": " + why);
    // Size and checksum must be taken before the next line moves the bytes away.
    files.push_back({{"name", name}, {"size", bytes->size()}, {"sha256", Sha256Hex(*bytes)}});
    contents.push_back(std::move(*bytes));
  }
  nlohmann::ordered_json manifest = {
      {"format", FORMAT}, {"formatVersion", FORMAT_VERSION}, {"gameVersion", m_gameVersion}, {"files", files}};
  // The final newline is part of the text that is hashed, so the checksum covers the manifest
  // entry byte for byte. The newline after the checksum itself is trimmed again by Import.
  const std::string manifestText = manifest.dump(2) + "\n";
  const std::string manifestSum = Sha256Hex(manifestText) + "\n";

  // The archive is written beside the target and renamed over it once whole.
  const std::string temp = _file + ".tmp";
  (void)engine::RemoveFile(temp);
  int error = 0;
  // ZIP_EXCL makes the open fail when the file exists, hence the removal of a leftover just
  // before. The pointer is declared after the buffers, so on an early return the archive is
  // discarded before they are destroyed.
  ZipPtr zip(engine::Zip().open(temp.c_str(), ZIP_CREATE | ZIP_EXCL, &error));
  if (!zip) {
    zip_error_t ze;
    engine::Zip().error_init_with_code(&ze, error);
    std::string why = engine::Zip().error_strerror(&ze);
    engine::Zip().error_fini(&ze);
    return Fail("cannot write " + _file + ": " + why);
  }
  auto add = [&](const std::string& _name, const std::string& _bytes) {
    // The last argument, 0, leaves the buffer in our hands: libzip neither copies nor frees it.
    zip_source_t* src = engine::Zip().source_buffer(zip.get(), _bytes.data(), _bytes.size(), 0);
    if (!src) return false;
    // Once added, the source belongs to the archive. Only after a failed add is it still ours to
    // free.
    if (engine::Zip().file_add(zip.get(), _name.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
      engine::Zip().source_free(src);
      return false;
    }
    return true;
  };
  bool ok = add(MANIFEST, manifestText) && add(MANIFEST_CHECKSUM, manifestSum);
  for (size_t i = 0; ok && i < names.size(); ++i) ok = add(ENTRY_PREFIX + names[i], contents[i]);
  if (!ok) return Fail("cannot write " + _file + ": " + engine::Zip().strerror(zip.get()));
  // The archive is really written here. A failed close leaves the handle open for ZipCloser to
  // discard; a successful one frees it, so the pointer has to let go of it without discarding.
  if (engine::Zip().close(zip.get()) != 0) {
    const std::string why = engine::Zip().strerror(zip.get());
    (void)engine::RemoveFile(temp);
    return Fail("cannot write " + _file + ": " + why);
  }
  (void)zip.release();
  std::string why;
  if (!engine::RenameFile(temp, _file, &why)) {
    (void)engine::RemoveFile(temp);
    return Fail("cannot write " + _file + ": " + why);
  }
  SaveTransferResult done;
  done.ok = true;
  done.message = "exported " + std::to_string(names.size()) + " records to " + _file;
  done.files = std::move(names);
  return done;
}

SaveTransferResult SaveTransfer::Import(const std::string& _file) const {
  if (const auto why = MissingLibrary()) return Fail("cannot import: " + *why);
  std::error_code ec;
  if (!fs::is_regular_file(_file, ec)) return Fail(_file + " is not a file");
  int error = 0;
  ZipPtr zip(engine::Zip().open(_file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!zip) {
    if (error == ZIP_ER_NOZIP || error == ZIP_ER_INCONS) return Fail(_file + " is not a zip archive, or it is truncated");
    zip_error_t ze;
    engine::Zip().error_init_with_code(&ze, error);
    std::string why = engine::Zip().error_strerror(&ze);
    engine::Zip().error_fini(&ze);
    return Fail("cannot open " + _file + ": " + why);
  }

  std::string why;
  const auto manifestText = ReadEntry(zip.get(), MANIFEST, why);
  if (!manifestText) return Fail(_file + " is not a Nappet save export (" + why + ")");
  // With exceptions off, bad JSON gives a discarded value, which is not an object and so falls
  // under the next check.
  const nlohmann::json manifest = nlohmann::json::parse(*manifestText, nullptr, /*allow_exceptions=*/false);
  if (!manifest.is_object() || manifest.value("format", std::string()) != FORMAT) {
    return Fail(_file + " is not a Nappet save export (its manifest is foreign)");
  }
  const auto sum = ReadEntry(zip.get(), MANIFEST_CHECKSUM, why);
  if (!sum) return Fail(_file + " is damaged: " + why);
  std::string sumText = *sum;
  while (!sumText.empty() && (sumText.back() == '\n' || sumText.back() == '\r' || sumText.back() == ' ')) sumText.pop_back();
  if (sumText != Sha256Hex(*manifestText)) return Fail(_file + " is damaged: the manifest does not match its checksum");

  const auto formatVersion = manifest.find("formatVersion");
  if (formatVersion == manifest.end() || !formatVersion->is_number_integer())
    return Fail(_file + " is damaged: the manifest has no format version");
  // Only a higher number is refused: with FORMAT_VERSION at 1, a 2 stops here and a 1 goes on.
  if (formatVersion->get<long long>() > FORMAT_VERSION) {
    return Fail(_file + " was written by a newer version of Nappet (export format " +
                std::to_string(formatVersion->get<long long>()) + "; this one reads " + std::to_string(FORMAT_VERSION) + ")");
  }
  const std::string gameVersion = manifest.value("gameVersion", std::string());
  if (CompareVersions(gameVersion, m_gameVersion) > 0) {
    return Fail(_file + " was written by Nappet " + gameVersion + ", newer than this " + m_gameVersion);
  }

  const auto list = manifest.find("files");
  if (list == manifest.end() || !list->is_array() || list->empty() || list->size() > MAX_FILES) {
    return Fail(_file + " is damaged: the manifest lists no records");
  }
  std::vector<std::pair<std::string, std::string>> records;
  std::set<std::string> seen;
  for (const auto& f : *list) {
    // The types are checked before the get calls below, which would throw on a mismatch. A
    // negative or fractional size fails is_number_unsigned.
    if (!f.is_object() || !f.contains("name") || !f["name"].is_string() || !f.contains("size") ||
        !f["size"].is_number_unsigned() || !f.contains("sha256") || !f["sha256"].is_string()) {
      return Fail(_file + " is damaged: a manifest entry is malformed");
    }
    const std::string name = f["name"].get<std::string>();
    // insert reports false for a name seen before. Without that, a record listed twice would be
    // counted twice in the comparison with the number of entries.
    if (!IsCarried(name) || !seen.insert(name).second)
      return Fail(_file + " is damaged: the manifest names \"" + name + "\", which is no record");
    auto bytes = ReadEntry(zip.get(), ENTRY_PREFIX + name, why);
    if (!bytes) return Fail(_file + " is damaged: " + why);
    if (bytes->size() != f["size"].get<uint64_t>() || Sha256Hex(*bytes) != f["sha256"].get<std::string>()) {
      return Fail(_file + " is damaged: " + name + " does not match its checksum");
    }
    records.emplace_back(name, std::move(*bytes));
  }
  // Nothing beside what the manifest lists.
  const zip_int64_t entries = engine::Zip().get_num_entries(zip.get(), 0);
  // The 2 stands for the manifest and its checksum: three records need exactly five entries. An
  // entry for the folder itself would count as well and be refused.
  if (entries != static_cast<zip_int64_t>(records.size()) + 2)
    return Fail(_file + " is damaged: it holds files its manifest does not list");

  // Every known record decodes with this game's key: an export from elsewhere is refused here.
  std::string setupError;
  // A store that is already set up is used as it stands; otherwise it is set up from this object's
  // folders to have the key at hand.
  if (!SaveStore::IsSetup() || SaveStore::WritableFolder().empty()) {
    if (!SaveStore::Setup(m_readOnly, m_writable, &setupError)) return Fail("cannot check the records: " + setupError);
  }
  StringCryptioner cipher;
  cipher.key = StringCryptioner::StrToByte(SaveStore::CryptionKey()).value_or(std::vector<uint8_t>{});
  cipher.iv = StringCryptioner::StrToByte(SaveStore::CryptionIV()).value_or(std::vector<uint8_t>{});
  for (const KnownRecord& known : KnownRecords()) {
    const auto it = std::find_if(records.begin(), records.end(), [&](const auto& _r) { return _r.first == known.name; });
    // An archive need not hold each known record, as a player may not have them all yet. Carried
    // files that are not known records pass on their checksum alone.
    if (it == records.end()) continue;
    if (!DecodeRecordFile(it->second, known.encrypted ? &cipher : nullptr, &why)) {
      return Fail(_file + ": " + known.name + " cannot be read by this game (" + why + ")");
    }
  }

  // The new records go into a staging folder first; the current saves become the backup.
  const fs::path parent = fs::path(m_writable);
  const fs::path folder = parent / SAVE_FOLDER;
  // Staging sits beside the save folder so that renames can put it in place without copying.
  const fs::path staging = parent / (std::string(SAVE_FOLDER) + ".import.tmp");
  // A staging folder left by an import cut short may hold the saves of a swap that did not get
  // its backup name: it is kept aside, never deleted.
  if (fs::exists(staging, ec)) {
    fs::rename(staging, parent / FreeBackupName(parent), ec);
    if (ec) return Fail("cannot import: a folder of an earlier import is in the way: " + ec.message());
  }
  if (!engine::MakeFolders(staging.string(), &why)) return Fail("cannot import: " + why);
  for (const auto& [name, bytes] : records) {
    // The current saves have not been touched at this point, so a failed write only costs the
    // staging folder.
    if (!engine::WriteFileAtomic((staging / name).string(), bytes, &why)) {
      fs::remove_all(staging, ec);
      return Fail("cannot import: " + why);
    }
  }
  SaveTransferResult result;
  // Set early for the paths that succeed; the failures below return a fresh result from Fail
  // instead of this one.
  result.ok = true;
  if (fs::exists(folder, ec)) {
    const std::string backup = FreeBackupName(parent);
    // One atomic swap puts the imported saves in place, so no crash ever leaves the game without
    // a save folder; the current saves then take their backup name.
    if (SwapFolders(staging, folder)) {
      // After the swap the staging path holds the old saves. If they cannot get their backup name
      // they stay there and that path is reported; the next import moves them aside before it
      // stages anything.
      fs::rename(staging, parent / backup, ec);
      result.backupFolder = ec ? staging.string() : (parent / backup).string();
    } else {
      // A file system without the swap: two renames, undone when the second one fails.
      fs::rename(folder, parent / backup, ec);
      if (ec) {
        fs::remove_all(staging, ec);
        return Fail("cannot keep the current saves aside: " + ec.message());
      }
      result.backupFolder = (parent / backup).string();
      fs::rename(staging, folder, ec);
      if (ec) {
        // A separate code for the undo steps keeps the error of the failed rename for the message.
        std::error_code back;
        fs::rename(result.backupFolder, folder, back);
        fs::remove_all(staging, back);
        return Fail("cannot put the imported saves in place: " + ec.message());
      }
    }
  } else {
    fs::rename(staging, folder, ec);
    if (ec) {
      std::error_code back;
      fs::remove_all(staging, back);
      return Fail("cannot put the imported saves in place: " + ec.message());
    }
  }
  // The outcome is ignored: the folders are already in place, and a failed sync is no reason to
  // report the import as refused.
  SyncFolder(parent.string());
  for (const auto& r : records) result.files.push_back(r.first);
  result.message = "imported " + std::to_string(records.size()) + " records from " + _file +
                   (result.backupFolder.empty() ? std::string() : "; the previous saves are kept in " + result.backupFolder);
  return result;
}

}  // namespace game
