// The save decoder fed arbitrary bytes: Base64, AES, JSON and each record's reader.
//
// The first byte picks the record; the rest is its file, written where the record reads it
// from, so the record's whole build runs as at boot (the backup, damage and set-aside paths
// included). Inputs whose bit 7 of the first byte is set are encrypted with the store's key
// first, so that the JSON and the record readers behind the cipher are reached as well. Inputs
// whose bit 5 is set (and bit 7 not) are an operation journal instead, finished by a new start
// of the store before the record picked reads its file.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/log.h"
#include "game/save/event_flag.h"
#include "game/save/save_store.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_anima_record_data.h"
#include "game/save/user_data.h"
#include "game/save/user_event_flag_data.h"
#include "game/save/user_setting_data.h"

#ifndef NAPPET_FUZZ_DATA_DIR
#error "NAPPET_FUZZ_DATA_DIR names the build's data folder"
#endif

namespace {

// Every input is written to a file and read back; memory-backed files keep that cheap.
std::filesystem::path ScratchRoot() {
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

std::string s_saveFolder;
game::StringCryptioner s_cipher;

void WriteFile(const std::string& _path, const std::string& _content) {
  std::ofstream out(_path, std::ios::binary | std::ios::trunc);
  out.write(_content.data(), static_cast<std::streamsize>(_content.size()));
}

template <typename Record>
void BuildFrom(const std::string& _content, bool _withBackup) {
  Record record;
  const std::string path = s_saveFolder + "/" + record.GetLocalPath();
  std::error_code ec;
  for (const char* suffix : {"", ".bak", ".damaged", ".bak.damaged", ".tmp"}) std::filesystem::remove(path + suffix, ec);
  WriteFile(path, _content);
  // Half the inputs also stand as the backup of a damaged file.
  if (_withBackup) WriteFile(path + ".bak", _content);
  (void)record.Initialize();
  (void)record.Build();
  if (record.IsDamaged()) record.StartOver();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetSink([](engine::LogLevel, std::string_view) {}, /*_quiet=*/true);
  std::string tmpl = (ScratchRoot() / "nappet-fuzz-save-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) std::abort();
  s_saveFolder = tmpl;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(s_saveFolder, ec);
  });
  std::filesystem::create_directories(s_saveFolder + "/Save");
  std::string error;
  if (!game::SaveStore::Setup(NAPPET_FUZZ_DATA_DIR, s_saveFolder, &error)) {
    std::fprintf(stderr, "fuzz_save: %s\n", error.c_str());
    std::abort();
  }
  s_cipher.key = *game::StringCryptioner::StrToByte(game::SaveStore::CryptionKey());
  s_cipher.iv = *game::StringCryptioner::StrToByte(game::SaveStore::CryptionIV());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size) {
  if (_size < 1) return 0;
  const uint8_t mode = _data[0];
  std::string content(reinterpret_cast<const char*>(_data + 1), _size - 1);
  if (mode & 0x80) content = s_cipher.Encryption(content).value_or(content);
  const bool withBackup = (mode & 0x40) != 0;
  if ((mode & 0xA0) == 0x20) {
    WriteFile(s_saveFolder + "/" + game::SaveStore::JOURNAL_PATH, content);
    game::SaveStore::Reset();
    std::string error;
    if (!game::SaveStore::Setup(NAPPET_FUZZ_DATA_DIR, s_saveFolder, &error)) std::abort();
    std::error_code ec;
    std::filesystem::remove(s_saveFolder + "/" + game::SaveStore::JOURNAL_PATH, ec);
  }
  // The decoder alone, with and without the cipher.
  std::string why;
  (void)game::DecodeRecordFile(content, &s_cipher, &why);
  (void)game::DecodeRecordFile(content, nullptr, &why);
  switch (mode % 5) {
    case 0:
      BuildFrom<game::UserData>(content, withBackup);
      break;
    case 1:
      BuildFrom<game::UserAnimaBoxData>(content, withBackup);
      break;
    case 2:
      BuildFrom<game::UserAnimaRecordData>(content, withBackup);
      break;
    case 3:
      BuildFrom<game::UserSettingData>(content, withBackup);
      break;
    case 4:
      BuildFrom<game::UserEventFlagData>(content, withBackup);
      game::EventFlag::Clear();
      break;
  }
  return 0;
}
