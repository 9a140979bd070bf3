// Exports and imports of the save folder: the round trip, which files travel, and every file
// that must be refused with nothing changed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "game/save/save_transfer.h"
#include "save_fixture.h"
#include "support/zip_writer.h"

namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;  // relative path to bytes

// Every regular file below `_root`, with its bytes.
Tree Snapshot(const std::string& _root) {
  // Keys are relative to the root, so the trees of two different folders can be compared as they
  // are.
  Tree out;
  std::error_code ec;
  // With an error code given, a root that does not exist yields no entries rather than an
  // exception, and the result is an empty tree.
  for (const auto& e : fs::recursive_directory_iterator(_root, ec)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    out[fs::relative(e.path(), _root).string()] = ss.str();
  }
  return out;
}

// Adds to the save folder fixture what transfers need: a player's records, a `SaveTransfer` over a
// chosen folder, and archives built by hand. `save` plays the importing side, while archives go to
// `work`, so making one never disturbs the folder under comparison.
class SaveTransferTest : public SaveFolderTest {
 protected:
  // The five records of a player with 120 stars, as the store writes them.
  void WritePlayer(const testing_support::TempDir& _dir, int _coins) const {
    // The coin count is what tells one player's saves from another's: 900 gives {"coinNum":900}.
    // The first three records are encrypted; the last two are written as plain JSON.
    _dir.Write("Save/cpt_j_user_data.bin", Encrypt(R"({"coinNum":)" + std::to_string(_coins) + "}"));
    _dir.Write("Save/j_cpt_user_anima_box_data.bin", Encrypt(R"({"list":[]})"));
    _dir.Write("Save/cpt_j_user_event_flag_data.bin", Encrypt(R"({"list":[]})"));
    _dir.Write("Save/j_user_anima_record_data.bin", R"({"list":[]})");
    _dir.Write("Save/j_user_setting_data.bin", R"({"bgmVolumeLevel":3,"seVolumeLevel":8,"isBGMEnable":true,"isSEEnable":true})");
  }
  // The version stands for the running game's, so a test can act as an older reader, such as 1.0.9
  // facing an archive of 1.1.0.
  game::SaveTransfer At(const testing_support::TempDir& _dir, const std::string& _version = "1.1.0") const {
    return game::SaveTransfer(NAPPET_BUILD_DATA_DIR, _dir.path(), _version);
  }

  // An archive in the export's format, built here, with the records of `_records` (name to
  // bytes); `_edit` may change the manifest before its checksum is taken.
  std::string Archive(const Tree& _records, const std::function<void(nlohmann::json&)>& _edit = {},
                      const std::function<void(Tree&)>& _editEntries = {}) const {
    nlohmann::json manifest = {
        {"format", "nappet-saves"}, {"formatVersion", 1}, {"gameVersion", "1.1.0"}, {"files", nlohmann::json::array()}};
    Tree entries;
    for (const auto& [name, bytes] : _records) {
      // Size and checksum come from the bytes as passed in, even when they are not a valid record,
      // so a bad record gets past the checksum test and has to be caught by a later one.
      manifest["files"].push_back({{"name", name}, {"size", bytes.size()}, {"sha256", game::SaveTransfer::Sha256Hex(bytes)}});
      entries["Save/" + name] = bytes;
    }
    // Runs before the manifest is dumped and hashed. An edited manifest still matches its
    // checksum, so a refusal must come from what it says.
    if (_edit) _edit(manifest);
    entries["manifest.json"] = manifest.dump();
    entries["manifest.sha256"] = game::SaveTransfer::Sha256Hex(entries["manifest.json"]) + "\n";
    // Runs after the checksums are taken, so a change made here leaves the entries at odds with
    // the manifest or with its checksum.
    if (_editEntries) _editEntries(entries);
    // The counter gives made_1.zip, made_2.zip and so on, so several archives of one test do not
    // overwrite each other.
    const std::string path = work.path() + "/made_" + std::to_string(++m_made) + ".zip";
    std::string error;
    // An ASSERT cannot stand here, since it returns without a value and this method returns a
    // string. The import that follows would fail as well.
    EXPECT_TRUE(testing_support::WriteZip(path, entries, &error)) << error;
    return path;
  }
  // The smallest set the tests use for an accepted import: one encrypted record and one plain one,
  // so both ways of reading are covered.
  Tree GoodRecords() const {
    return {{"cpt_j_user_data.bin", Encrypt(R"({"coinNum":900})")}, {"j_user_setting_data.bin", R"({"bgmVolumeLevel":1})"}};
  }

  testing_support::TempDir work;  // exports and hand-made archives

 private:
  // Mutable because `Archive` is const but has to number its files.
  mutable int m_made = 0;
};

// Exports one player, imports over another, and compares whole folders byte for byte, so that a
// lost, altered or surplus file shows up.
TEST_F(SaveTransferTest, RoundTripCarriesTheRecordsAndKeepsTheReplacedSavesAside) {
  testing_support::TempDir from;
  WritePlayer(from, 900);
  // A file the store may keep beside its records travels; its working and safety copies do not.
  from.Write("Save/commit.journal", "journal bytes");
  from.Write("Save/cpt_j_user_data.bin.bak", "old");
  from.Write("Save/cpt_j_user_data.bin.tmp", "half");
  from.Write("Save/j_user_setting_data.bin.damaged", "bad");
  from.Write("Save/j_user_setting_data.bin.damaged.2", "bad");
  from.Write("nappet.log", "not a record");
  const std::string file = work.path() + "/progress.zip";
  const auto exported = At(from).Export(file);
  ASSERT_TRUE(exported.ok) << exported.message;
  // The names come in sorted order and without the folder: the five records and the journal. The
  // four copies and the log, which lies outside Save, are not among them.
  EXPECT_EQ(exported.files, (std::vector<std::string>{"commit.journal", "cpt_j_user_data.bin", "cpt_j_user_event_flag_data.bin",
                                                      "j_cpt_user_anima_box_data.bin", "j_user_anima_record_data.bin",
                                                      "j_user_setting_data.bin"}));
  // No temporary file may stay beside the finished export.
  EXPECT_FALSE(fs::exists(file + ".tmp"));

  // Five coins against the 900 of the export, so the replaced saves cannot be mistaken for the
  // imported ones.
  WritePlayer(save, 5);
  const Tree before = Snapshot(save.path() + "/Save");
  const auto imported = At(save).Import(file);
  ASSERT_TRUE(imported.ok) << imported.message;
  EXPECT_EQ(imported.message.find('\n'), std::string::npos);

  Tree expected = Snapshot(from.path() + "/Save");
  // `erase` returns the next iterator, so the loop must not step again after a removal. Ten files
  // were written to Save; dropping .bak, .tmp and the two .damaged copies leaves six.
  for (auto it = expected.begin(); it != expected.end();)
    it = game::SaveTransfer::IsCarried(it->first) ? std::next(it) : expected.erase(it);
  // Equality of the whole tree also shows that the import replaces the folder rather than merging
  // into it.
  EXPECT_EQ(Snapshot(save.path() + "/Save"), expected);
  EXPECT_EQ(Decrypt("Save/cpt_j_user_data.bin"), R"({"coinNum":900})");
  ASSERT_FALSE(imported.backupFolder.empty());
  EXPECT_EQ(Snapshot(imported.backupFolder), before);
  // The backup lies beside Save and not inside it, where a later import would replace it along
  // with the records.
  EXPECT_EQ(fs::path(imported.backupFolder).parent_path(), fs::path(save.path()));
  EXPECT_FALSE(fs::exists(save.path() + "/Save.import.tmp"));

  // A second import the same second gets a backup folder of its own.
  const auto again = At(save).Import(file);
  ASSERT_TRUE(again.ok) << again.message;
  EXPECT_NE(again.backupFolder, imported.backupFolder);
  // The second backup must not have been written into the first.
  EXPECT_EQ(Snapshot(imported.backupFolder), before);
}

// An import cut short between its swap and the backup's naming leaves the previous saves in the
// staging folder: the next import keeps them aside instead of clearing the folder.
TEST_F(SaveTransferTest, AStagingFolderLeftByAnImportCutShortIsKeptAside) {
  // Three coin counts keep the sources apart: 5 in the current saves, 77 in the leftover staging
  // folder, 900 in the archive.
  WritePlayer(save, 5);
  save.Write("Save.import.tmp/cpt_j_user_data.bin", Encrypt(R"({"coinNum":77})"));
  const Tree left = Snapshot(save.path() + "/Save.import.tmp");
  const Tree current = Snapshot(save.path() + "/Save");
  const auto r = At(save).Import(Archive(GoodRecords()));
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(Decrypt("Save/cpt_j_user_data.bin"), R"({"coinNum":900})");
  EXPECT_FALSE(fs::exists(save.path() + "/Save.import.tmp"));
  // The reported backup holds the saves this import replaced, not the leftover ones.
  EXPECT_EQ(Snapshot(r.backupFolder), current);
  int keptAside = 0;
  for (const auto& e : fs::directory_iterator(save.path())) {
    // `rfind` with position 0 tests for a prefix. The reported backup is skipped, so what remains
    // must be the leftover staging folder under a backup name.
    if (e.path().filename().string().rfind("Save.backup-", 0) == 0 && e.path() != fs::path(r.backupFolder)) {
      EXPECT_EQ(Snapshot(e.path().string()), left);
      ++keptAside;
    }
  }
  // Without this count the loop would pass even if the leftover saves had been deleted.
  EXPECT_EQ(keptAside, 1);
}

// With nothing to replace, the import still succeeds and reports an empty backup path, which
// callers can take as "no backup was made".
TEST_F(SaveTransferTest, ImportIntoAFolderWithoutSavesNeedsNoBackup) {
  const auto r = At(save).Import(Archive(GoodRecords()));
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(r.backupFolder.empty());
  EXPECT_EQ(Decrypt("Save/cpt_j_user_data.bin"), R"({"coinNum":900})");
}

TEST_F(SaveTransferTest, ExportWithoutSavesIsRefusedAndWritesNothing) {
  const std::string file = work.path() + "/none.zip";
  const auto r = At(save).Export(file);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("no saves to export"), std::string::npos) << r.message;
  // A refused export must not leave an archive behind that could be taken for a real one.
  EXPECT_FALSE(fs::exists(file));
}

// Runs a table of bad archives against one save folder. Each must fail for its own reason, so the
// expected text guards against a file being refused by some other check first.
TEST_F(SaveTransferTest, BadFilesAreRefusedWithOneLineAndNothingChanges) {
  WritePlayer(save, 5);
  testing_support::TempDir from;
  WritePlayer(from, 900);
  const std::string good = work.path() + "/good.zip";
  // The damaged cases are cut from a real export, so that the missing bytes are what is wrong with
  // them.
  ASSERT_TRUE(At(from).Export(good).ok);
  std::string goodBytes;
  {
    std::ifstream in(good, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    goodBytes = ss.str();
  }
  auto writeRaw = [&](const std::string& _name, const std::string& _bytes) {
    work.Write(_name, _bytes);
    return work.path() + "/" + _name;
  };
  // Encrypts a record with a key and iv set here. `Archive` hashes the resulting bytes, so the
  // checksum matches and the refusal has to come from trying to read the record.
  game::StringCryptioner otherKey;
  otherKey.key.assign(32, 7);
  otherKey.iv.assign(16, 9);

  struct Case {
    const char* what;
    // A function rather than a path, so that an archive is built when its case runs and a failure
    // in building it is reported under that case's trace.
    std::function<std::string()> file;
    const char* reason;  // part of the one-line message
    std::string version = "1.1.0";
  };
  const std::vector<Case> cases = {
      {"truncated", [&] { return writeRaw("truncated.zip", goodBytes.substr(0, goodBytes.size() / 2)); },
       "not a zip archive, or it is truncated"},
      {"cut at the end", [&] { return writeRaw("cut.zip", goodBytes.substr(0, goodBytes.size() - 10)); }, "truncated"},
      {"not a zip", [&] { return writeRaw("text.zip", "just some text\n"); }, "not a zip archive"},
      {"empty file", [&] { return writeRaw("empty.zip", ""); }, "not a zip archive"},
      {"missing", [&] { return work.path() + "/no_such.zip"; }, "is not a file"},
      {"foreign zip", [&] { return Archive({}, {}, [](Tree& _e) {
                              _e = {{"readme.txt", "hello"}, {"data/x.bin", "x"}};
                            }); },
       "not a Nappet save export"},
      {"foreign manifest", [&] { return Archive(GoodRecords(), [](nlohmann::json& _m) { _m["format"] = "photo-album"; }); },
       "manifest is foreign"},
      {"wrong record checksum",
       [&] {
         // The replacement is properly encrypted JSON, so the checksum is what gives the change
         // away.
         return Archive(GoodRecords(), {}, [&](Tree& _e) { _e["Save/cpt_j_user_data.bin"] = Encrypt(R"({"coinNum":999999})"); });
       },
       "cpt_j_user_data.bin does not match its checksum"},
      {"manifest changed without its checksum",
       [&] { return Archive(GoodRecords(), {}, [](Tree& _e) { _e["manifest.json"].insert(1, " "); }); },
       "does not match its checksum"},
      {"no manifest checksum", [&] { return Archive(GoodRecords(), {}, [](Tree& _e) { _e.erase("manifest.sha256"); }); },
       "\"manifest.sha256\" is missing"},
      {"newer format", [&] { return Archive(GoodRecords(), [](nlohmann::json& _m) { _m["formatVersion"] = 2; }); },
       "newer version of Nappet"},
      {"newer game", [&] { return Archive(GoodRecords(), [](nlohmann::json& _m) { _m["gameVersion"] = "1.2.0"; }); },
       "Nappet 1.2.0, newer than this 1.1.0"},
      {"newer game, older reader", [&] { return Archive(GoodRecords()); }, "newer than this 1.0.9", "1.0.9"},
      {"a listed record missing",
       [&] { return Archive(GoodRecords(), {}, [](Tree& _e) { _e.erase("Save/j_user_setting_data.bin"); }); }, "is missing"},
      {"an entry not listed", [&] { return Archive(GoodRecords(), {}, [](Tree& _e) { _e["Save/extra.bin"] = "x"; }); },
       "does not list"},
      {"a name leaving the folder",
       [&] {
         return Archive({{"../evil", "x"}});
       },
       "which is no record"},
      {"a backup copy listed",
       [&] {
         return Archive({{"cpt_j_user_data.bin.bak", "x"}});
       },
       "which is no record"},
      {"nothing listed", [&] { return Archive({}); }, "lists no records"},
      {"records of another key",
       [&] {
         return Archive({{"cpt_j_user_data.bin", otherKey.Encryption(R"({"coinNum":1})").value()}});
       },
       "cannot be read by this game"},
      {"a plain record that is not JSON",
       [&] {
         return Archive({{"j_user_setting_data.bin", "{\"bgm"}});
       },
       "cannot be read by this game"},
  };
  // Covers the whole writable folder, so files in a staging or backup folder would show as well.
  // It is taken once, so a change made by one case also fails the cases after it.
  const Tree before = Snapshot(save.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = At(save, c.version).Import(c.file());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find(c.reason), std::string::npos) << r.message;
    // The message is a single line, without even a line break at its end.
    EXPECT_EQ(r.message.find('\n'), std::string::npos) << r.message;
    EXPECT_EQ(Snapshot(save.path()), before);
  }
}

TEST(SaveTransferRules, WhichFilesTravel) {
  // The working and safety suffixes are matched narrowly: .damaged and .damaged.12 stay behind,
  // but .damaged.notanumber travels because its tail is no number. Hidden, empty and parent names
  // and names with a slash are refused, which keeps an archive from naming a place outside the
  // folder.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"cpt_j_user_data.bin", true},
      {"commit.journal", true},
      {"x.damaged.notanumber", true},
      {"cpt_j_user_data.bin.tmp", false},
      {"cpt_j_user_data.bin.bak", false},
      {"cpt_j_user_data.bin.damaged", false},
      {"cpt_j_user_data.bin.damaged.12", false},
      {".hidden", false},
      {"", false},
      {"..", false},
      {"a/b", false},
  };
  for (const auto& [name, carried] : cases) EXPECT_EQ(game::SaveTransfer::IsCarried(name), carried) << name;
}

TEST(SaveTransferRules, VersionOrder) {
  struct Case {
    const char* a;
    const char* b;
    // 1 when `a` is newer, -1 when it is older, 0 when they are equal.
    int order;
  };
  // Parts compare as numbers from the left, so 1.10.0 is above 1.9.0 although text order says
  // otherwise. Absent parts count as 0: 1.1 equals 1.1.0, and the empty version is below 0.0.1.
  for (const Case& c : std::vector<Case>{{"1.1.0", "1.1.0", 0},
                                         {"1.1", "1.1.0", 0},
                                         {"1.2.0", "1.1.9", 1},
                                         {"1.10.0", "1.9.0", 1},
                                         {"0.9", "1.0", -1},
                                         {"", "0.0.1", -1},
                                         {"2", "1.99.99", 1}}) {
    EXPECT_EQ(game::SaveTransfer::CompareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
  }
}

}  // namespace
