// Writes the seed corpora of the fuzzers from the shipped data: the tables, the layouts and
// the scenario scripts as they are, and the five records as their files hold them.
//
//   nappet_fuzz_seeds DATA_DIR SCRIPTS_DIR OUT_DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/data/crc32.h"
#include "game/save/save_store.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& _path) {
  std::ifstream in(_path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteSeed(const fs::path& _folder, const std::string& _name, const std::string& _content) {
  fs::create_directories(_folder);
  std::ofstream(_folder / _name, std::ios::binary) << _content;
}

// Every file below `_from` whose name ends in `_ext`, with `_prefix` before its bytes.
void CopyAll(const fs::path& _from, const std::string& _ext, const fs::path& _to, const std::string& _prefix) {
  if (!fs::exists(_from)) return;
  for (const auto& e : fs::recursive_directory_iterator(_from)) {
    if (!e.is_regular_file() || e.path().extension() != _ext) continue;
    WriteSeed(_to,
              _prefix.empty() ? e.path().filename().string()
                              : std::to_string(static_cast<int>(_prefix[0])) + "_" + e.path().filename().string(),
              _prefix + ReadAll(e.path()));
  }
}

}  // namespace

int main(int _argc, char** _argv) {
  if (_argc != 4) {
    std::fprintf(stderr, "usage: %s DATA_DIR SCRIPTS_DIR OUT_DIR\n", _argv[0]);
    return 2;
  }
  const fs::path data = _argv[1];
  const fs::path scripts = _argv[2];
  const fs::path out = _argv[3];
  // Tables: the first byte picks the loader (see fuzz_tables.cpp).
  WriteSeed(out / "tables", "anima", std::string(1, '\0') + ReadAll(data / "game_data/anima/anima_data.xml"));
  WriteSeed(out / "tables", "exp", std::string(1, '\1') + ReadAll(data / "game_data/anima/anima_exp_table.xml"));
  WriteSeed(out / "tables", "text", std::string(1, '\2') + ReadAll(data / "game_data/text_data.xml"));
  WriteSeed(out / "tables", "shop", std::string(1, '\3') + ReadAll(data / "game_data/shop/shop_data.xml"));
  WriteSeed(out / "tables", "escapes", std::string(1, '\4') + "a\\nb\\t\\\\c\\u00e9\\x");
  CopyAll(data / "scenes", ".json", out / "layout", "");
  CopyAll(data / "templates", ".json", out / "layout", "");
  // A layout nested far past the loaders' limit, small enough for the fuzzer's input size.
  {
    std::string deep = R"({"objects": [)";
    for (int i = 0; i < 300; ++i) deep += R"({"name":"N","children":[)";
    deep += R"({"name":"Leaf"})";
    for (int i = 0; i < 300; ++i) deep += "]}";
    deep += "]}";
    WriteSeed(out / "layout", "deep_objects.json", deep);
    WriteSeed(out / "layout", "deep_arrays.json", R"({"objects": )" + std::string(2000, '[') + std::string(2000, ']') + "}");
  }
  CopyAll(scripts, ".txt", out / "script", "");
  // Records: the first byte picks the record and whether the rest is encrypted first (bit 7).
  std::string error;
  if (!game::SaveStore::Setup(data.string(), out.string(), &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  game::StringCryptioner cipher;
  cipher.key = *game::StringCryptioner::StrToByte(game::SaveStore::CryptionKey());
  cipher.iv = *game::StringCryptioner::StrToByte(game::SaveStore::CryptionIV());
  const char* records[5] = {
      R"({"coinNum":500,"nutsNum":3,"selectUserAnimaID":1,"tutorialState":4,"dailyNutsBonusNum":1,"lastDailyNutsBonusTicks":638712345678901234,"version":"1.1.0"})",
      R"({"list":[{"userAnimaID":1,"animaID":10,"level":5,"exp":120,"favorite":0},{"userAnimaID":2,"animaID":20,"level":1,"exp":0,"favorite":1}]})",
      R"({"list":[{"animaID":10,"getCount":1},{"animaID":20,"getCount":2}]})",
      R"({"bgmVolumeLevel":8,"seVolumeLevel":6,"isBGMEnable":true,"isSEEnable":false})",
      R"({"list":[{"key":"FirstTutorial_Box","value":true},{"key":"FirstTutorial_Shop","value":false}]})",
  };
  for (int i = 0; i < 5; ++i) {
    WriteSeed(out / "save", "plain_" + std::to_string(i), std::string(1, static_cast<char>(i)) + records[i]);
    // Bit 7 asks the fuzzer to encrypt (128 + (i + 2) % 5 is i modulo 5); the already
    // encrypted form is given as well.
    WriteSeed(out / "save", "to_encrypt_" + std::to_string(i), std::string(1, static_cast<char>(128 + (i + 2) % 5)) + records[i]);
    WriteSeed(out / "save", "encrypted_" + std::to_string(i),
              std::string(1, static_cast<char>(i)) + cipher.Encryption(records[i]).value_or(""));
  }
  // Files that decode to nothing of their record: {} and another record's content.
  for (int i = 0; i < 5; ++i) {
    WriteSeed(out / "save", "empty_" + std::to_string(i), std::string(1, static_cast<char>(128 + 64 + (i + 2) % 5)) + "{}");
    WriteSeed(out / "save", "foreign_" + std::to_string(i),
              std::string(1, static_cast<char>(128 + 64 + (i + 3) % 5)) + records[(i + 1) % 5]);
  }
  // Operation journals (bit 5): one the store would write, and ones it must refuse.
  {
    const std::string user = cipher.Encryption(records[0]).value_or("");
    const std::string box = cipher.Encryption(records[1]).value_or("");
    auto entry = [](const char* _file, const std::string& _content) {
      return std::string(R"({"file":")") + _file + R"(","crc":)" + std::to_string(game::Crc32::CalcUtf8(_content)) +
             R"(,"content":")" + _content + R"("})";
    };
    const std::string journal = R"({"journal":1,"records":[)" + entry("Save/j_cpt_user_anima_box_data.bin", box) + "," +
                                entry("Save/cpt_j_user_data.bin", user) + "]}";
    WriteSeed(out / "save", "journal_good", std::string(1, ' ') + journal);
    WriteSeed(out / "save", "journal_escaping",
              std::string(1, '!') + R"({"journal":1,"records":[)" + entry("../x.bin", box) + "]}");
    WriteSeed(out / "save", "journal_bad_crc",
              std::string(1, ' ') + R"({"journal":1,"records":[{"file":"Save/cpt_j_user_data.bin","crc":7,"content":"x"}]})");
  }
  fs::remove_all(out / "Save");
  return 0;
}
