// Bad input: each is refused with a message that names what is wrong, and nothing is lost.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/world.h"
#include "game/core/game_context.h"
#include "game/boot/game_world.h"
#include "game/data/gds_anima_data.h"
#include "game/data/gds_validation.h"
#include "game/game_module.h"
#include "game/save/game_data_utility.h"
#include "game/save/save_store.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_data.h"
#include "game/save/user_setting_data.h"
#include "game/scenes/scene_manager.h"
#include "platform/headless/headless_audio.h"
#include "save/save_fixture.h"
#include "support/test_world.h"

namespace {

using testing_support::TempDir;

// ---- save files

// The first cipher block of an encrypted text, as Base64: a file cut at a block boundary.
std::string FirstBlock(const std::string& _cipher) {
  // value() throws when the text does not decode, so a bad argument fails the calling test at once
  // instead of giving a wrong block.
  const auto bytes = game::StringCryptioner::StrToByte(_cipher).value();
  // The input must decode to at least 16 bytes, since first() on a shorter span is undefined. The
  // 27 characters of JSON encrypted by the caller need more than one block, so this is a real cut.
  // What remains still counts as whole cipher blocks and gets past the length check, to fail only
  // at the decryption.
  return game::StringCryptioner::ByteToStr(std::span(bytes).first(16));
}

// The settings are saved twice, so that level 4 is in the file and level 3 in the backup. Reading
// back 3 therefore proves that the values came from the backup and not from the file or from
// defaults.
TEST_F(SaveFolderTest, AFarTooLargeSaveFileIsRefusedUnreadAndKept) {
  game::UserSettingData settings;
  settings.Initialize();
  settings.Data.bgmVolumeLevel = 3;
  ASSERT_TRUE(settings.Save());
  settings.Data.bgmVolumeLevel = 4;
  ASSERT_TRUE(settings.Save());
  // A sparse gigabyte: reading it into memory would show as time and memory, refusing it does not.
  const std::string file = save.path() + "/Save/j_user_setting_data.bin";
  // Growing the file keeps its valid JSON at the front, so the refusal has to come from the size.
  // 1ull << 30 is 1,073,741,824 bytes.
  std::filesystem::resize_file(file, 1ull << 30);
  // The order of the two passes matters: the second one takes its big file from the .damaged name
  // under which the first one left it.
  for (const bool withBackup : {true, false}) {
    SCOPED_TRACE(withBackup ? "with a backup" : "without a backup");
    if (!withBackup) {
      // The first pass has put the backup's content back under the record's own name. The rename
      // replaces that restored file with the big one, and with the backup removed there is nothing
      // to fall back on.
      std::filesystem::remove(file + ".bak");
      std::filesystem::rename(file + ".damaged", file);
    }
    engine::ScopedLogCapture log;
    game::UserSettingData again;
    again.Initialize();
    const bool built = again.Build();
    EXPECT_TRUE(log.Contains("bytes is over the limit of " + std::to_string(game::SaveStore::MAX_FILE_BYTES))) << log.text();
    EXPECT_TRUE(log.Contains("Save/j_user_setting_data.bin")) << log.text();
    if (withBackup) {
      // The save before it stands in; the big file is kept aside, not deleted.
      EXPECT_TRUE(built);
      EXPECT_EQ(again.Data.bgmVolumeLevel, 3);
      EXPECT_EQ(std::filesystem::file_size(file + ".damaged"), 1ull << 30);
    } else {
      // With no backup the load fails, the record says it is damaged, and the file stays where it
      // was in its full size. No fresh record is written in its place.
      EXPECT_FALSE(built);
      EXPECT_TRUE(again.IsDamaged());
      EXPECT_EQ(std::filesystem::file_size(file), 1ull << 30);
    }
  }
}

// Each case puts one kind of bad content in the player record beside the same good backup. Build
// has to succeed from the backup, log the exact reason, keep the bad bytes under .damaged and
// restore the record file.
TEST_F(SaveFolderTest, BadRecordContentIsNamedAndTheBackupStandsIn) {
  game::StringCryptioner otherKey = cipher;
  // The change is made to a copy and flips a single bit of the key. The fixture's own cipher still
  // encrypts the good content and decrypts the result at the end.
  otherKey.key[7] ^= 0x20;
  const std::string good = Encrypt(R"({"coinNum":250,"nutsNum":4})");
  struct Case {
    const char* name;
    std::string content;
    const char* message;
  };
  // The cases follow the stages of reading: the text encoding, the whole blocks, the decryption,
  // the JSON and then the type of each member. 4294967296 is 2^32, one more than an unsigned
  // 32-bit number can hold, so it must be refused and not wrap round to 0.
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() / 2), "the content is not"},
      {"cut at a block", FirstBlock(good), "decrypt"},
      {"another key", *otherKey.Encryption(R"({"coinNum":1})"), "wrong key or damaged file"},
      {"empty", "", "not whole cipher blocks"},
      {"wrong type", Encrypt(R"({"coinNum":"lots"})"), "member \"coinNum\" is not an unsigned 32-bit number"},
      {"out of range", Encrypt(R"({"nutsNum":4294967296})"), "member \"nutsNum\" is not an unsigned 32-bit number"},
      {"not an object", Encrypt(R"([1,2])"), "not a JSON object"},
      {"version not text", Encrypt(R"({"version":12})"), "member \"version\" is not a text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game::ScopedGameContext context;
    std::string error;
    // The store is set up again because each case runs in a game context of its own.
    ASSERT_TRUE(game::SaveStore::Setup(NAPPET_BUILD_DATA_DIR, save.path(), &error)) << error;
    save.Write("Save/cpt_j_user_data.bin", c.content);
    save.Write("Save/cpt_j_user_data.bin.bak", good);
    // A .damaged file left by the case before would push this one to the name .damaged.2, and the
    // check below would then read the earlier content.
    std::filesystem::remove(save.path() + "/Save/cpt_j_user_data.bin.damaged");
    engine::ScopedLogCapture log;
    game::UserData user;
    user.Initialize();
    EXPECT_TRUE(user.Build());
    EXPECT_TRUE(log.Contains(c.message)) << log.text();
    EXPECT_EQ(user.GetCoinNum(), 250u);
    EXPECT_EQ(save.Read("Save/cpt_j_user_data.bin.damaged"), c.content);
    // No Save was called, so it is Build itself that wrote the backup's content back to the record
    // file.
    EXPECT_EQ(Decrypt("Save/cpt_j_user_data.bin"), R"({"coinNum":250,"nutsNum":4})");
  }
}

// A file that decodes but holds none of its record's values (`{}`, or another record's file,
// since the encrypted records share one key) is not trusted over a good backup.
TEST_F(SaveFolderTest, AFileThatReadsAsNothingDoesNotStandOverAGoodBackup) {
  const std::string goodUser = Encrypt(R"({"coinNum":250,"nutsNum":4})");
  const std::string goodBox = Encrypt(R"({"list":[{"userAnimaID":0,"animaID":30,"level":7,"exp":0,"favorite":0}]})");
  // The flags have a "list" just as the box does, but their entries carry none of the box's
  // members. Finding the list is therefore not enough to accept the file as a box.
  const std::string flagsContent = Encrypt(R"({"list":[{"key":"FirstTutorial_Box","value":true}]})");
  struct Case {
    const char* name;
    const char* file;
    std::string content;
    std::string backup;
  };
  const Case cases[] = {
      {"player record {}", "Save/cpt_j_user_data.bin", Encrypt("{}"), goodUser},
      {"player record holding the box", "Save/cpt_j_user_data.bin", goodBox, goodUser},
      {"box {}", "Save/j_cpt_user_anima_box_data.bin", Encrypt("{}"), goodBox},
      {"box holding the flags", "Save/j_cpt_user_anima_box_data.bin", flagsContent, goodBox},
      {"box entries without ids", "Save/j_cpt_user_anima_box_data.bin", Encrypt(R"({"list":[{"level":3}]})"), goodBox},
      {"box holding the player record", "Save/j_cpt_user_anima_box_data.bin", goodUser, goodBox},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game::ScopedGameContext context;
    ASSERT_TRUE(game::SaveStore::Setup(NAPPET_BUILD_DATA_DIR, save.path(), nullptr));
    // Clears what the case before left, including its .damaged and .bak files. The names checked
    // below then belong to this case alone.
    std::filesystem::remove_all(save.path() + "/Save");
    save.Write(c.file, c.content);
    save.Write(std::string(c.file) + ".bak", c.backup);
    engine::ScopedLogCapture log;
    game::UserData user;
    game::UserAnimaBoxData box;
    user.Initialize();
    box.Initialize();
    // Both records are built in every case although only one has files. The other finds neither a
    // file nor a backup, which counts as a fresh start and not as a failure, so both calls return
    // true.
    EXPECT_TRUE(user.Build());
    EXPECT_TRUE(box.Build());
    EXPECT_TRUE(log.Contains("none of the record's values")) << log.text();
    // The conversion to std::string makes this a comparison of the text; two const char pointers
    // would be compared by address.
    if (std::string(c.file) == "Save/cpt_j_user_data.bin") {
      EXPECT_EQ(user.GetCoinNum(), 250u);
    } else {
      ASSERT_EQ(box.DataList.size(), 1u);
      EXPECT_EQ(box.DataList.front().level, 7u);
    }
    EXPECT_EQ(save.Read(std::string(c.file) + ".damaged"), c.content);
    // The next save keeps the good content as the backup, not the file that read as nothing.
    ASSERT_TRUE(user.Save());
    ASSERT_TRUE(box.Save());
    // This compares the stored cipher text, so the backup has to hold the same bytes as before and
    // not merely equal values.
    EXPECT_EQ(save.Read(std::string(c.file) + ".bak"), c.backup);
  }
}

// The counterpart of the test above: the backup cannot be read either, so there is nothing better
// to prefer. The empty object is then accepted, its missing coinNum reads as 0, and the record is
// not marked as damaged.
TEST_F(SaveFolderTest, AFileThatReadsAsNothingWithoutAGoodBackupIsReadAsItIs) {
  save.Write("Save/cpt_j_user_data.bin", Encrypt("{}"));
  save.Write("Save/cpt_j_user_data.bin.bak", "garbage");
  game::UserData user;
  user.Initialize();
  engine::ScopedLogCapture log;
  EXPECT_TRUE(user.Build());
  EXPECT_FALSE(user.IsDamaged());
  EXPECT_EQ(user.GetCoinNum(), 0u);
}

// A deleted record starts afresh at the next start: its backup goes with it.
TEST_F(SaveFolderTest, ADeletedRecordStaysDeletedAtTheNextStart) {
  // Two saves are needed to have a backup at all: 80 is then in the file and 70 in the backup. If
  // the deletion left the backup behind, the next Build would take it for a lost record and bring
  // back the 70.
  game::UserData user;
  user.Initialize();
  user.SetCoinNum(70);
  ASSERT_TRUE(user.Save());
  user.SetCoinNum(80);
  ASSERT_TRUE(user.Save());
  user.DeleteDataFile();
  EXPECT_FALSE(save.Exists("Save/cpt_j_user_data.bin"));
  EXPECT_FALSE(save.Exists("Save/cpt_j_user_data.bin.bak"));
  game::UserData next;
  next.Initialize();
  ASSERT_TRUE(next.Build());
  EXPECT_EQ(next.GetCoinNum(), 0u);
}

// A link planted at the temporary name is never followed: the file it points at stays as it was.
TEST_F(SaveFolderTest, ALinkPlantedAtTheTemporaryNameIsNotFollowed) {
  TempDir outside;
  outside.Write("victim.txt", "precious");
  // The settings record and the preferences are saved through different classes, so each has to
  // show on its own that it handles the link.
  for (const std::string& local : {std::string("Save/j_user_setting_data.bin"), std::string("prefs.json")}) {
    SCOPED_TRACE(local);
    std::filesystem::create_directories(save.path() + "/Save");
    // On a symbolic link, remove takes away the link and not its target. When nothing is there it
    // returns false without throwing, which is the usual case here.
    std::filesystem::remove(save.path() + "/" + local + ".tmp");
    std::filesystem::create_symlink(outside.path() + "/victim.txt", save.path() + "/" + local + ".tmp");
    if (local == "prefs.json") {
      engine::Preferences prefs;
      prefs.Load(save.path() + "/prefs.json");
      prefs.SetInt("k", 1);
      EXPECT_TRUE(prefs.Save());
    } else {
      game::UserSettingData settings;
      settings.Initialize();
      settings.Data.bgmVolumeLevel = 3;
      EXPECT_TRUE(settings.Save());
    }
    EXPECT_EQ(outside.Read("victim.txt"), "precious");
    // The final name is checked as well, because renaming a planted link into place would leave
    // the record itself pointing outside the save folder.
    EXPECT_FALSE(std::filesystem::is_symlink(save.path() + "/" + local));
    EXPECT_FALSE(save.Exists(local + ".tmp"));
  }
}

// A FIFO (or another file that is not a regular one) in the place of a record, the preferences or
// the log is refused at once instead of blocking the start.
TEST_F(SaveFolderTest, AFifoInThePlaceOfAFileIsRefusedWithoutBlocking) {
  std::filesystem::create_directories(save.path() + "/Save");
  for (const char* local : {"Save/cpt_j_user_data.bin", "prefs.json", "nappet.log"}) {
    ASSERT_EQ(::mkfifo((save.path() + "/" + local).c_str(), 0644), 0) << local;
  }
  engine::ScopedLogCapture log;
  game::UserData user;
  user.Initialize();
  // There is no backup beside the FIFO, so the refusal comes out as a failed Build and its reason
  // can be read from the record.
  EXPECT_FALSE(user.Build());
  EXPECT_NE(user.GetLastError().find("not a regular file"), std::string::npos) << user.GetLastError();
  engine::Preferences prefs;
  // Unlike the record, the preferences are checked through the log, where Load reports the
  // refusal.
  prefs.Load(save.path() + "/prefs.json");
  EXPECT_TRUE(log.Contains("not a regular file")) << log.text();
  EXPECT_FALSE(engine::Log::OpenFile(save.path() + "/nappet.log"));
  // Closes the log even if the expectation above failed, so that a file opened by mistake does not
  // stay in use for later tests.
  engine::Log::CloseFile();
}

TEST_F(SaveFolderTest, EachDamagedFileIsKeptUnderANameOfItsOwn) {
  const std::string good = R"({"bgmVolumeLevel":2,"seVolumeLevel":3,"isBGMEnable":true,"isSEEnable":true})";
  // The backup is written once but used three times, so each recovery has to copy it and leave it
  // in place.
  save.Write("Save/j_user_setting_data.bin.bak", good);
  for (const char* damage : {"first damage", "second damage", "third damage"}) {
    // This overwrites the file that the pass before restored. The damaged file of that pass
    // already lies under another name and must not be replaced by this one: the names go .damaged,
    // .damaged.2, .damaged.3.
    save.Write("Save/j_user_setting_data.bin", damage);
    game::UserSettingData settings;
    settings.Initialize();
    engine::ScopedLogCapture log;
    ASSERT_TRUE(settings.Build()) << damage;
    EXPECT_EQ(settings.Data.bgmVolumeLevel, 2);
  }
  EXPECT_EQ(save.Read("Save/j_user_setting_data.bin.damaged"), "first damage");
  EXPECT_EQ(save.Read("Save/j_user_setting_data.bin.damaged.2"), "second damage");
  EXPECT_EQ(save.Read("Save/j_user_setting_data.bin.damaged.3"), "third damage");
  EXPECT_EQ(save.Read("Save/j_user_setting_data.bin"), good);
}

// When the damaged file cannot be moved aside, restoring the backup over it would destroy the only
// copy. Build therefore takes the values from the backup into memory and leaves the file on disk
// as it is.
TEST_F(SaveFolderTest, ADamagedFileThatCannotBeKeptAsideIsNotWrittenOver) {
  const std::string good = R"({"bgmVolumeLevel":2,"seVolumeLevel":3,"isBGMEnable":true,"isSEEnable":true})";
  save.Write("Save/j_user_setting_data.bin.bak", good);
  save.Write("Save/j_user_setting_data.bin", "damage");
  game::UserSettingData settings;
  settings.Initialize();
  engine::ScopedLogCapture log;
  // The fault is switched on only after the files above are written, so that it hits the recovery
  // and not the preparation.
  engine::GetFileFaults().failFolderWrites = true;
  EXPECT_TRUE(settings.Build());
  // The faults are shared by the whole process and would reach later tests. The check before this
  // line is an EXPECT, not an ASSERT, so that a failure there still gets to this reset.
  engine::GetFileFaults() = {};
  EXPECT_EQ(settings.Data.bgmVolumeLevel, 2);
  EXPECT_TRUE(log.Contains("Permission denied")) << log.text();
  EXPECT_EQ(save.Read("Save/j_user_setting_data.bin"), "damage");
}

// ---- tables

class TableTest : public ::testing::Test {
 protected:
  // The tables of these tests live here, not in a world.
  game::ScopedGameContext m_context;

  // Curve 1 with levels 1 to 5.
  static std::string Curve(int _type, int _levels) {
    // Each row ends with a newline of its own because the expected messages name line numbers.
    std::string rows;
    for (int lv = 1; lv <= _levels; ++lv) {
      rows += "<info type=\"" + std::to_string(_type) + "\" level=\"" + std::to_string(lv) + "\" exp=\"10\"/>\n";
    }
    return rows;
  }
  // Writes the species, experience and text tables and loads the folder. Other tables are left
  // alone, so a test can put one there first, as the shop test does. The result is false when a
  // table is refused, with the reason in GetLastError.
  bool Load(const std::string& _species, const std::string& _exp) {
    data.Write("game_data/anima/anima_data.xml", "<table name=\"anima\">\n" + _species + "</table>\n");
    data.Write("game_data/anima/anima_exp_table.xml", "<table name=\"exp\">\n" + _exp + "</table>\n");
    data.Write("game_data/text_data.xml", "<table name=\"text\"/>");
    return game::GameDataUtility::CreateGDSInstance(data.path());
  }

  // The test framework makes a new fixture object for each test, so a table written by one test is
  // not there for the next.
  TempDir data;
};

TEST_F(TableTest, BadRowsAreRefusedWhenTheTablesLoadNamingTheRow) {
  const std::string a = R"(<info animaID="1" name="Ana" rare="1" exp_type="1" max_level="5"/>)"
                        "\n";
  struct Case {
    const char* name;
    std::string species;
    std::string exp;
    const char* message;
  };
  // Some cases are wrong within one row, others only when rows or tables are compared. For a curve
  // the first missing level is named: with rows for 1 to 5 and max_level 8 that is level 6, and
  // with rows for 1 and 3 it is level 2.
  const Case cases[] = {
      {"species without id",
       a + R"(<info name="Nobody" exp_type="1" max_level="5"/>)"
           "\n",
       Curve(1, 5), "game_data/anima/anima_data.xml: line 3: the row has no attribute animaID"},
      {"exp row without exp", a,
       Curve(1, 5) + R"(<info type="1" level="6"/>)"
                     "\n",
       "game_data/anima/anima_exp_table.xml: line 7: the row has no attribute exp"},
      {"rarity out of range",
       a + R"(<info animaID="2" rare="9"/>)"
           "\n",
       Curve(1, 5), "game_data/anima/anima_data.xml: line 3: rare=\"9\" is out of range (0 to 5)"},
      {"evolution above the highest level",
       R"(<info animaID="1" max_level="5" evolution_level="6" evolution_anima_id="1"/>)"
       "\n",
       Curve(1, 5), "line 2: evolution_level=\"6\" is above max_level=\"5\""},
      {"level 0", a, "<info type=\"1\" level=\"0\" exp=\"3\"/>\n" + Curve(1, 5),
       "game_data/anima/anima_exp_table.xml: line 2: level=\"0\" is out of range"},
      {"a number that is not one",
       a + R"(<info animaID="2" max_level="-3"/>)"
           "\n",
       Curve(1, 5), "line 3: attribute max_level=\"-3\" is not an unsigned 32-bit number"},
      {"duplicate species",
       a + R"(<info animaID="1" name="Again"/>)"
           "\n",
       Curve(1, 5), "game_data/anima/anima_data.xml: line 3: animaID 1 repeats the row of line 2"},
      {"duplicate exp row", a, Curve(1, 5) + "<info type=\"1\" level=\"2\" exp=\"99\"/>\n",
       "game_data/anima/anima_exp_table.xml: line 7: type 1 level 2 repeats the row of line 3"},
      {"no experience rows",
       a + R"(<info animaID="2" name="Bo" exp_type="7" max_level="3"/>)"
           "\n",
       Curve(1, 5), "game_data/anima/anima_exp_table.xml: exp_type 7 has no row for level 1, which species 2 (Bo)"},
      {"a curve cut short",
       a + R"(<info animaID="2" name="Bo" exp_type="1" max_level="8"/>)"
           "\n",
       Curve(1, 5),
       "exp_type 1 has no row for level 6, which species 2 (Bo) of game_data/anima/anima_data.xml reaches (max_level 8)"},
      {"a gap in a curve", a, "<info type=\"1\" level=\"1\" exp=\"1\"/><info type=\"1\" level=\"3\" exp=\"1\"/>",
       "exp_type 1 has no row for level 2, which species 1 (Ana)"},
      {"evolution into nothing",
       a + R"(<info animaID="2" name="Bo" exp_type="1" max_level="5" evolution_level="3" evolution_anima_id="40"/>)"
           "\n",
       Curve(1, 5), "game_data/anima/anima_data.xml: species 2 (Bo) evolves into species 40, which the table does not have"},
      {"evolution without a target",
       a + R"(<info animaID="2" name="Bo" exp_type="1" max_level="5" evolution_level="3"/>)"
           "\n",
       Curve(1, 5), "species 2 (Bo) evolves at level 3 but has no evolution_anima_id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::ScopedLogCapture log;
    EXPECT_FALSE(Load(c.species, c.exp));
    EXPECT_NE(game::GameDataUtility::GetLastError().find(c.message), std::string::npos) << game::GameDataUtility::GetLastError();
  }
}

TEST_F(TableTest, GoodTablesAndTheShippedOnesLoad) {
  // These rows are unusual but allowed: species 1 evolves into a species that stands further down,
  // the curve of type 2 comes before that of type 1 and ends at level 2 just as its species does,
  // and species 3 has nothing but its id.
  EXPECT_TRUE(
      Load(R"(<info animaID="1" name="Ana" rare="5" exp_type="1" max_level="5" evolution_level="4" evolution_anima_id="2"/>
                     <info animaID="2" name="Bo" exp_type="2" max_level="2"/>
                     <info animaID="3"/>)",
           Curve(2, 2) + Curve(1, 5)))
      << game::GameDataUtility::GetLastError();
  EXPECT_TRUE(game::GameDataUtility::CreateGDSInstance(NAPPET_BUILD_DATA_DIR)) << game::GameDataUtility::GetLastError();
}

TEST_F(TableTest, ABrokenTableStopsTheBootWithItsMessage) {
  // The shipped world over a copy of the shipped data with one broken species row.
  TempDir copy;
  std::filesystem::copy(NAPPET_BUILD_DATA_DIR, copy.path(), std::filesystem::copy_options::recursive);
  std::string species = copy.Read("game_data/anima/anima_data.xml");
  const size_t at = species.find("evolution_anima_id=\"11\"");
  // Without this check a change in the shipped table would make replace throw for a position past
  // the end, instead of failing here with a clear cause.
  ASSERT_NE(at, std::string::npos);
  // 23 is the length of the text searched for: 18 characters of name, the equals sign and 4 for
  // the quoted 11.
  species.replace(at, 23, "evolution_anima_id=\"999\"");
  copy.Write("game_data/anima/anima_data.xml", species);
  TempDir saveDir;
  engine::EngineOptions o;
  o.folders = {.readOnly = copy.path(), .writable = saveDir.path()};
  o.virtualClock = true;
  o.logFile.clear();
  engine::Engine e(o);
  game::RegisterGame(e);
  std::string error;
  // Initialize is expected to succeed even with the broken table. The tables are read during the
  // frames that follow, so the error shows as a request to quit.
  ASSERT_TRUE(e.Initialize(&error)) << error;
  engine::ScopedLogCapture log;
  // At most one second of game time; the loop ends early once the game asks to quit.
  for (int i = 0; i < 60 && !e.isQuitRequested(); ++i) e.RunFrame(1.0f / 60.0f);
  EXPECT_TRUE(e.isQuitRequested());
  EXPECT_TRUE(
      log.Contains("the game data cannot be read: game_data/anima/anima_data.xml: species 10 (Sandle) evolves into species 999"))
      << log.text();
  // Nothing of the player's was written over.
  EXPECT_FALSE(std::filesystem::exists(saveDir.path() + "/Save/cpt_j_user_data.bin.bak"));
}

// A scene whose layout cannot be read stops the game with a message naming the file, at the
// boot's first scene as for a content scene entered later, instead of an empty screen for ever.
TEST(BrokenScene, AnUnreadableSceneLayoutStopsTheGameWithItsMessage) {
  // Three ways to reach a scene: Prologue is the first scene of a new player, MainGame that of a
  // player past the story, and BoxMenu is entered from a running game.
  for (const char* scene : {"Prologue", "MainGame", "BoxMenu"}) {
    SCOPED_TRACE(scene);
    TempDir copy;
    std::filesystem::copy(NAPPET_BUILD_DATA_DIR, copy.path(), std::filesystem::copy_options::recursive);
    // The JSON breaks off inside the array, so the file exists and can be opened but not parsed.
    copy.Write(std::string("scenes/") + scene + ".json", R"({"objects": [)");
    TempDir saveDir;
    if (std::string(scene) == "MainGame") {
      // A player past the story: the boot's first scene is the home scene.
      game::ScopedGameContext context;
      // The record is saved into the folder that the engine gets below. The block ends first, so
      // this context is gone before the engine makes its own world.
      ASSERT_TRUE(game::SaveStore::Setup(copy.path(), saveDir.path(), nullptr));
      game::UserData user;
      user.Initialize();
      user.SetTutorialState(2);
      ASSERT_TRUE(user.Save());
    }
    engine::EngineOptions o;
    o.folders = {.readOnly = copy.path(), .writable = saveDir.path()};
    o.virtualClock = true;
    o.logFile.clear();
    engine::Engine e(o);
    game::RegisterGame(e);
    std::string error;
    ASSERT_TRUE(e.Initialize(&error)) << error;
    engine::ScopedLogCapture log;
    int frames = 0;
    // Ten seconds of game time as the upper bound, so that a game that waits for ever fails the
    // test instead of hanging it.
    for (; frames < 600 && !e.isQuitRequested(); ++frames) {
      e.RunFrame(1.0f / 60.0f);
      // Two seconds in, the story scene is running and can be left. If the game had quit before
      // this frame, the switch would not happen and the check for the BoxMenu message would fail.
      if (std::string(scene) == "BoxMenu" && frames == 120) {
        // The player goes to the box from the story.
        engine::GameObject* worldObj = e.world().Find("GameWorld");
        ASSERT_NE(worldObj, nullptr);
        game::SceneManager* mgr = worldObj->GetComponent<game::SceneManager>();
        ASSERT_NE(mgr, nullptr);
        game::SceneCreateInfo info;
        info.sceneID = game::SceneID::BoxMenu;
        // Both changes are only reserved here and are carried out by later frames, which is why
        // the loop goes on after them.
        mgr->ReserveAddScene(info);
        mgr->ReserveRemoveScene(game::SceneID::Prologue);
      }
    }
    EXPECT_TRUE(e.isQuitRequested()) << "the game waits for ever on a scene that never comes";
    EXPECT_TRUE(log.Contains(std::string("scene '") + scene + "' could not be loaded: scenes/" + scene + ".json: not valid JSON"))
        << log.text();
  }
}

// The shop table is checked against the species table when the tables load: an egg of a
// species that does not exist stops the boot with a message naming the item.
TEST_F(TableTest, AShopItemOfAnUnknownSpeciesStopsTheLoad) {
  // Written before Load, which leaves this table alone. Item 1 sells species 10, which exists, so
  // the message has to single out item 2.
  data.Write("game_data/shop/shop_data.xml",
             "<table name=\"shop_data\">\n"
             "<info id=\"1\" name=\"Egg\" group=\"1\" sub_group=\"1\" item_type=\"1\" item_type_id=\"10\" pay_type=\"1\" "
             "price=\"300\" stock_num=\"9\" is_secret=\"false\"/>\n"
             "<info id=\"2\" name=\"Ghost egg\" group=\"1\" sub_group=\"1\" item_type=\"1\" item_type_id=\"999\" pay_type=\"1\" "
             "price=\"300\" stock_num=\"9\" is_secret=\"false\"/>\n"
             "</table>\n");
  // An evolution_level of 0 needs no evolution_anima_id. The species row passes its own checks,
  // and the load gets as far as the shop table.
  const std::string species =
      R"(<info animaID="10" name="Sandle" type="1" rare="1" exp_type="1" max_level="5" evolution_level="0"/>)";
  engine::ScopedLogCapture log;
  EXPECT_FALSE(Load(species + "\n", Curve(1, 5)));
  EXPECT_NE(game::GameDataUtility::GetLastError().find("game_data/shop/shop_data.xml: item 2 sells species 999"),
            std::string::npos)
      << game::GameDataUtility::GetLastError();
}

// ---- assets

TEST(MissingAssets, AMissingSoundAndModelBundleAreNamedAndTheGameGoesOn) {
  TempDir copy;
  std::filesystem::copy(NAPPET_BUILD_DATA_DIR, copy.path(), std::filesystem::copy_options::recursive);
  // remove returns false when there was no such file. If the asset were renamed, the test would
  // stop here instead of going on with nothing missing.
  ASSERT_TRUE(std::filesystem::remove(copy.path() + "/Sound/SE/win_open.wav"));
  ASSERT_TRUE(std::filesystem::remove(copy.path() + "/AssetBundles/anima_models"));
  TempDir saveDir;
  engine::EngineOptions o;
  o.folders = {.readOnly = copy.path(), .writable = saveDir.path()};
  o.virtualClock = true;
  o.logFile.clear();
  engine::Engine e(o);
  e.SetAudioBackend(std::make_unique<platform::headless::HeadlessAudio>());
  game::RegisterGame(e);
  std::string error;
  ASSERT_TRUE(e.Initialize(&error)) << error;
  engine::ScopedLogCapture log;
  // Stops early when the game asks to quit, so the checks after each call see the state at that
  // moment.
  auto frames = [&](int _n) {
    for (int i = 0; i < _n && !e.isQuitRequested(); ++i) e.RunFrame(1.0f / 60.0f);
  };
  frames(120);
  engine::GameObject* gw = e.world().Find("GameWorld");
  ASSERT_NE(gw, nullptr);
  // The boot has to be finished before the lines below, since they change the player's records
  // through the game's loaded data.
  ASSERT_EQ(gw->GetComponent<game::GameWorld>()->state(), game::GameWorld::State::GAME) << log.text();
  game::GameDataUtility::SetTutorialState(game::TutorialState::MAIN_HELP_WIN_END);
  // The id returned for the added anima is selected at once, so the main scene has an anima to
  // show while the model bundle is missing.
  game::GameDataUtility::GetUserData()->SetSelectUserAnimaID(game::GameDataUtility::AddUserAnima(10, 3));
  std::string what;
  ASSERT_TRUE(e.FindScriptCommand("debug-scene")->run({"MainGame"}, what)) << what;
  frames(240);
  EXPECT_FALSE(e.isQuitRequested()) << log.text();
  // The scene has to be there in spite of the missing assets; a game that merely keeps running
  // without it would not be enough.
  EXPECT_NE(e.world().Find("MainGame"), nullptr);
  EXPECT_TRUE(log.Contains("Sound is not found : Sound/SE/win_open")) << log.text();
  EXPECT_FALSE(log.Contains("Sound/BGM/main")) << "only the missing file is reported: " << log.text();
  EXPECT_TRUE(log.Contains("anima_models")) << log.text();
  // The player's records are as the play left them.
  EXPECT_TRUE(std::filesystem::exists(saveDir.path() + "/Save/j_cpt_user_anima_box_data.bin"));
}

}  // namespace
