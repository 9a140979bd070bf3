// The XML table loader and the text unescaping, fed arbitrary bytes.
//
// The first byte picks the table; the rest is the file's content. Each table is loaded from a
// file of its own so that the whole build runs as at boot: read, UTF-8 check, XML parse, typed
// rows, sort and the table's own checks.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log.h"
#include "game/data/gds_anima_data.h"
#include "game/data/gds_shop_data.h"
#include "game/data/gds_text_data.h"
#include "game/data/gds_validation.h"

namespace {

// Every input is written to a file and read back; memory-backed files keep that cheap.
std::filesystem::path ScratchRoot() {
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

const std::string& DataFolder() {
  static const std::string s_folder = [] {
    std::string tmpl = (ScratchRoot() / "nappet-fuzz-tables-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    std::filesystem::create_directories(tmpl + "/game_data/anima");
    std::filesystem::create_directories(tmpl + "/game_data/shop");
    static std::string s_removeAtExit = tmpl;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(s_removeAtExit, ec);
    });
    return tmpl;
  }();
  return s_folder;
}

void WriteFile(const std::string& _path, const uint8_t* _data, size_t _size) {
  std::ofstream out(_path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(_data), static_cast<std::streamsize>(_size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every rejected input logs why; the fuzzer's own output is what matters here.
  engine::Log::SetSink([](engine::LogLevel, std::string_view) {}, /*_quiet=*/true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size) {
  if (_size < 1) return 0;
  const uint8_t which = _data[0] % 5;
  const uint8_t* body = _data + 1;
  const size_t bodySize = _size - 1;
  const std::string& folder = DataFolder();
  switch (which) {
    case 0: {
      WriteFile(folder + game::GDSAnimaData::GetLocalPath(), body, bodySize);
      game::GDSAnimaData table(folder);
      (void)table.Build();
      if (!table.GetDataList().empty()) (void)table.SearchData(table.GetDataList().front().animaID);
      break;
    }
    case 1: {
      WriteFile(folder + game::GDSAnimaExpTableData::GetLocalPath(), body, bodySize);
      game::GDSAnimaExpTableData table(folder);
      (void)table.Build();
      (void)table.GetDataList(1);
      break;
    }
    case 2: {
      WriteFile(folder + game::GDSTextData::GetLocalPath(), body, bodySize);
      game::GDSTextData table(folder);
      if (table.Build() && table.HasData()) (void)table.SearchData(table.GetDataList().front().id);
      break;
    }
    case 3: {
      WriteFile(folder + game::GDSShopData::GetLocalPath(), body, bodySize);
      game::GDSShopData table(folder);
      (void)table.Build();
      break;
    }
    case 4: {
      // The escapes alone, and the species table checked against the experience table it
      // was loaded with (the file the previous case 1 input left, or none).
      std::string error;
      (void)game::UnescapeText(std::string_view(reinterpret_cast<const char*>(body), bodySize), &error);
      WriteFile(folder + game::GDSAnimaData::GetLocalPath(), body, bodySize);
      game::GDSAnimaData anima(folder);
      game::GDSAnimaExpTableData exp(folder);
      if (anima.Build() && exp.Build()) (void)game::ValidateAnimaTables(anima, exp, &error);
      break;
    }
  }
  return 0;
}
