/*
 * Checks how records get to disk and back: path building, Base64, the cipher, and the store's
 * handling of backups and damage. A save turns the record into one line of JSON, encrypts it for
 * some records, and keeps the previous content beside it as a .bak file. On reading, a missing or
 * damaged file is replaced by a usable backup; without one the record is marked damaged and
 * refuses to save until StartOver is called. File faults and the store's setup are shared state,
 * so the tests reset what they change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "game/save/save_store.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_anima_record_data.h"
#include "save_fixture.h"

using game::StringCryptioner;

// A separator is added where none ends the root, and a backslash counts as one. An empty root
// stays empty, because adding "/" would turn relative paths into paths from the file system's
// root.
TEST(FStream, RootGetsOneTrailingSeparator) {
  struct Case {
    const char* root;
    const char* stored;
  };
  for (const Case& c :
       {Case{"/data/app", "/data/app/"}, Case{"/data/app/", "/data/app/"}, Case{"C:\\app\\", "C:\\app\\"}, Case{"", ""}}) {
    game::FStream fs;
    EXPECT_TRUE(fs.Initialize(c.root));
    EXPECT_EQ(fs.RootFileDir(), c.stored) << c.root;
  }
}

TEST(StringCryptioner, Base64RoundTripsAndIsStrict) {
  // Lengths 0 to 4 cover the three padding forms: "f" ends in two signs, "fo" in one and "foo" in
  // none. The last text gives its length because the zero byte would otherwise end it at once.
  for (const std::string& text : {std::string(""), std::string("f"), std::string("fo"), std::string("foo"), std::string("foob"),
                                  std::string("\x00\xFF\x10", 3)}) {
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    const std::string b64 = StringCryptioner::ByteToStr(bytes);
    EXPECT_EQ(b64.size() % 4, 0u);
    EXPECT_EQ(StringCryptioner::StrToByte(b64), bytes) << b64;
  }
  EXPECT_EQ(StringCryptioner::ByteToStr(std::vector<uint8_t>{'f', 'o', 'o', 'b'}), "Zm9vYg==");
  // In turn: a length that is no multiple of four, padding in the middle, three padding signs, a
  // space, characters outside the alphabet, a line break at the end, and padding at the start.
  // Failure is an empty optional, which differs from the empty byte list that "" gives.
  for (const char* bad : {"abc", "ab=c", "a===", "ab c", "@@@@", "Zm9v\n", "=AAA"}) {
    EXPECT_FALSE(StringCryptioner::StrToByte(bad).has_value()) << bad;
  }
}

// The cipher prepared on its own thread at the start is AES-256-CBC with PKCS#7, as OpenSSL's
// command line makes it (`openssl enc -aes-256-cbc -K 0001..1f -iv 0011..ff -base64`).
TEST(StringCryptioner, TheCipherPreparedAtTheStartIsAes256Cbc) {
  StringCryptioner::StartPreparation();
  StringCryptioner::StartPreparation();  // once per process, however often asked
  StringCryptioner c;
  for (uint8_t i = 0; i < 32; ++i) c.key.push_back(i);
  // Gives 00, 11, 22 up to ff; the last is 15 * 0x11 = 255, which still fits in a byte.
  for (uint8_t i = 0; i < 16; ++i) c.iv.push_back(static_cast<uint8_t>(i * 0x11));
  // The 21 bytes are padded to 32, which makes 44 Base64 characters.
  EXPECT_EQ(c.Encryption("rest well, little one"), "+C/FFNiq8/PbmcK3rfUc/LyWcB56XQS6BO31CDDd8a4=");
  EXPECT_EQ(c.Decryption("+C/FFNiq8/PbmcK3rfUc/LyWcB56XQS6BO31CDDd8a4="), "rest well, little one");
}

TEST_F(SaveFolderTest, CipherBlockSizesAndRoundTrips) {
  const auto empty = cipher.Encryption("");
  ASSERT_TRUE(empty.has_value());
  // The padding block has 16 bytes, and Base64 makes 4 characters of every 3 bytes begun: 6
  // groups, so 24 characters.
  EXPECT_EQ(empty->size(), 24u);  // one block of pure padding
  EXPECT_EQ(cipher.Decryption(*empty), "");
  const std::string json32 = R"({"list":[{"key":"ab","v":true}]})";
  ASSERT_EQ(json32.size(), 32u);
  EXPECT_EQ(cipher.Encryption(json32)->size(), 64u);  // 48 bytes: a whole block of padding is added
  EXPECT_EQ(cipher.Decryption(*cipher.Encryption(json32)), json32);
  EXPECT_EQ(cipher.Decryption(*cipher.Encryption("名前 ✨ ok")), "名前 ✨ ok");
  // Decryption stops at the first line break, so the JSON of a record must be written on a single
  // line or the rest is lost when it is read.
  EXPECT_EQ(cipher.Decryption(*cipher.Encryption("first\nsecond")), "first");  // the first line only
}

TEST_F(SaveFolderTest, DecryptionFailsClearlyOnBadInput) {
  const std::string good = *cipher.Encryption(R"({"coinNum":5,"nutsNum":12})");  // two blocks
  const auto goodBytes = *StringCryptioner::StrToByte(good);
  // The 26 bytes of text fill two blocks. Keeping the first leaves whole blocks and valid Base64,
  // so the failure has to come from the decryption itself.
  const std::string firstBlock = StringCryptioner::ByteToStr(std::span(goodBytes).first(16));
  StringCryptioner otherKey = cipher;
  otherKey.key[0] ^= 0x55;
  struct Case {
    const StringCryptioner* c;
    std::string text;
    const char* message;
  };
  // The cases cover the successive checks: Base64, whole blocks, then the decryption. An empty
  // text fails although an empty plain text is valid, since that one encrypts to a full block of
  // padding.
  const std::vector<Case> cases = {
      {&cipher, "not base64!", "not Base64"},   {&cipher, good.substr(0, 20) + "====", "not Base64"},
      {&cipher, firstBlock, "decrypt"},  // the last block cut off: no valid padding, or no text
      {&cipher, "", "not whole cipher blocks"}, {&otherKey, good, "wrong key"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(c.c->Decryption(c.text, &error).has_value()) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
  }
}

TEST_F(SaveFolderTest, FirstStartWritesTheDefaultsAndSavingTwiceKeepsTheSecond) {
  game::UserAnimaRecordData record;
  record.Initialize();
  EXPECT_EQ(save.Read("Save/j_user_anima_record_data.bin"), R"({"list":[]})");
  // There was no earlier file to keep, so the first write makes no backup.
  EXPECT_FALSE(save.Exists("Save/j_user_anima_record_data.bin.bak"));

  record.AddUserAnimaRecordData(30);
  ASSERT_TRUE(record.Save());
  record.AddUserAnimaRecordData(10);
  // This save moves the content with one entry into the backup, replacing the empty list kept by
  // the save before, so the backup is one save behind.
  ASSERT_TRUE(record.Save());
  EXPECT_EQ(save.Read("Save/j_user_anima_record_data.bin"),
            R"({"list":[{"animaID":30,"getCount":1},{"animaID":10,"getCount":1}]})");
  // The content before the last save stays beside it.
  EXPECT_EQ(save.Read("Save/j_user_anima_record_data.bin.bak"), R"({"list":[{"animaID":30,"getCount":1}]})");
  EXPECT_FALSE(save.Exists("Save/j_user_anima_record_data.bin.tmp"));

  game::UserAnimaBoxData box;
  box.Initialize();
  const std::string boxFile = save.Read("Save/j_cpt_user_anima_box_data.bin");
  // An encrypted file is pure Base64 text, with no line break or header around it.
  EXPECT_EQ(boxFile.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="), std::string::npos);
  EXPECT_EQ(Decrypt("Save/j_cpt_user_anima_box_data.bin"), R"({"list":[]})");
}

TEST_F(SaveFolderTest, HandWrittenFilesAreReadWhateverTheMemberOrder) {
  save.Write("Save/j_user_anima_record_data.bin",
             R"({"extra":1,"list":[{"getCount":4,"animaID":20,"note":"x"},{"animaID":31}]})");
  save.Write("Save/j_cpt_user_anima_box_data.bin",
             Encrypt(R"({"list":[{"favorite":1,"level":9,"animaID":30,"userAnimaID":3,"unknown":[1,2]}]})"));
  game::UserAnimaRecordData record;
  // Initialize leaves an existing file as it is; the values come from Build. Members are matched
  // by name, unknown ones are skipped and missing ones read as 0.
  record.Initialize();
  ASSERT_TRUE(record.Build()) << record.GetLastError();
  ASSERT_EQ(record.GetDataList().size(), 2u);
  EXPECT_EQ(record.GetDataList()[0].animaID, 20u);
  EXPECT_EQ(record.GetDataList()[0].getCount, 4u);
  EXPECT_EQ(record.GetDataList()[1].getCount, 0u);  // missing member: 0
  game::UserAnimaBoxData box;
  box.Initialize();
  ASSERT_TRUE(box.Build()) << box.GetLastError();
  ASSERT_EQ(box.DataList.size(), 1u);
  EXPECT_EQ(box.DataList[0].userAnimaID, 3u);
  EXPECT_EQ(box.DataList[0].level, 9u);
  EXPECT_EQ(box.DataList[0].exp, 0u);
  EXPECT_EQ(box.DataList[0].favorite, 1u);
}

TEST_F(SaveFolderTest, AMissingFileWithABackupIsACutShortSave) {
  const std::string saved = R"({"list":[{"animaID":30,"getCount":2}]})";
  save.Write("Save/j_user_anima_record_data.bin.bak", saved);
  game::UserAnimaRecordData record;
  record.Initialize();  // not a first start: no defaults written over the backup's place
  ASSERT_TRUE(record.Build());
  ASSERT_EQ(record.GetDataList().size(), 1u);
  EXPECT_EQ(record.GetDataList()[0].getCount, 2u);
  EXPECT_EQ(save.Read("Save/j_user_anima_record_data.bin"), saved);  // put back in place
  // Recovering from the backup is not reported as damage, so the player is not asked anything.
  EXPECT_TRUE(game::SaveStore::Damaged().empty());
}

TEST_F(SaveFolderTest, ADamagedFileIsSetAsideForItsBackup) {
  const std::string good = Encrypt(R"({"list":[{"userAnimaID":0,"animaID":30,"level":12,"exp":5,"favorite":0}]})");
  // The text is 73 bytes, padded to 80, which gives 108 Base64 characters. Half of that is 54, no
  // multiple of four, so the file already fails as Base64.
  const std::string broken = good.substr(0, good.size() / 2);
  save.Write("Save/j_cpt_user_anima_box_data.bin", broken);
  save.Write("Save/j_cpt_user_anima_box_data.bin.bak", good);
  engine::ScopedLogCapture log;
  game::UserAnimaBoxData box;
  box.Initialize();
  ASSERT_TRUE(box.Build());
  ASSERT_EQ(box.DataList.size(), 1u);
  EXPECT_EQ(box.DataList[0].level, 12u);
  // The broken text is kept under a new name before the backup takes its place, so nothing of the
  // player's is thrown away.
  EXPECT_EQ(save.Read("Save/j_cpt_user_anima_box_data.bin.damaged"), broken);
  EXPECT_EQ(save.Read("Save/j_cpt_user_anima_box_data.bin"), good);
  EXPECT_TRUE(log.Contains("Save/j_cpt_user_anima_box_data.bin"));
  EXPECT_TRUE(log.Contains("the backup was used"));
  EXPECT_TRUE(game::SaveStore::Damaged().empty());
}

TEST_F(SaveFolderTest, DamageWithoutAUsableBackupTouchesNoFileUntilThePlayerChooses) {
  struct Case {
    const char* name;
    std::string file;
    std::string backup;  // empty: none
    const char* message;
  };
  const std::string good = Encrypt(R"({"list":[]})");
  StringCryptioner otherKey = cipher;
  otherKey.key[3] ^= 1;
  // The files fail at successive steps: Base64, decryption, JSON parsing, and then the types of
  // the members. The last case adds a backup that is bad as well. The message has to name the
  // step, so that a report from a player can be told apart.
  const std::vector<Case> cases = {
      {"truncated", good.substr(0, 10), "", "not Base64"},
      {"wrong key", *otherKey.Encryption(R"({"list":[]})"), "", "wrong key"},
      {"not json", Encrypt("{\"list\":[{"), "", "not valid JSON"},
      {"wrong type", Encrypt(R"({"list":[{"level":"high"}]})"), "", "member \"level\" is not an unsigned 32-bit number"},
      {"negative", Encrypt(R"({"list":[{"level":-1}]})"), "", "member \"level\""},
      {"list not array", Encrypt(R"({"list":{}})"), "", "\"list\" is not an array"},
      {"backup damaged too", "garbage!", "more garbage", "its backup is damaged too"},
  };
  for (const Case& c : cases) {
    // A new context for each case, hiding the one of the fixture, so that the damage noted for one
    // case is not counted in the next. The store has to be set up again inside it.
    game::ScopedGameContext context;
    ASSERT_TRUE(game::SaveStore::Setup(NAPPET_BUILD_DATA_DIR, save.path(), nullptr));
    save.Write("Save/j_cpt_user_anima_box_data.bin", c.file);
    if (!c.backup.empty()) save.Write("Save/j_cpt_user_anima_box_data.bin.bak", c.backup);
    engine::ScopedLogCapture log;
    game::UserAnimaBoxData box;
    box.Initialize();
    EXPECT_FALSE(box.Build()) << c.name;
    EXPECT_TRUE(box.IsDamaged()) << c.name;
    EXPECT_NE(box.GetLastError().find("Save/j_cpt_user_anima_box_data.bin"), std::string::npos) << c.name;
    EXPECT_NE(box.GetLastError().find(c.message), std::string::npos) << c.name << ": " << box.GetLastError();
    ASSERT_EQ(game::SaveStore::Damaged().size(), 1u) << c.name;
    // Nothing may replace the damaged file while the player has not chosen.
    box.AddUserAnimaBoxData({.animaID = 30, .level = 1});
    // The new entry is in memory, but the save is refused: writing would replace the damaged file
    // before the player has agreed.
    EXPECT_FALSE(box.Save()) << c.name;
    EXPECT_EQ(save.Read("Save/j_cpt_user_anima_box_data.bin"), c.file) << c.name;
    EXPECT_FALSE(save.Exists("Save/j_cpt_user_anima_box_data.bin.damaged")) << c.name;
    EXPECT_FALSE(log.Contains(game::SaveStore::CryptionKey())) << "the key is never logged";

    // Sets the damaged file and its bad backup aside, clears the damage mark and writes the
    // defaults. The entry added above is dropped too, as the empty list read below shows.
    box.StartOver();
    EXPECT_FALSE(box.IsDamaged());
    EXPECT_TRUE(game::SaveStore::Damaged().empty());
    EXPECT_EQ(save.Read("Save/j_cpt_user_anima_box_data.bin.damaged"), c.file) << c.name;
    if (!c.backup.empty()) {
      EXPECT_EQ(save.Read("Save/j_cpt_user_anima_box_data.bin.bak.damaged"), c.backup);
    }
    EXPECT_EQ(Decrypt("Save/j_cpt_user_anima_box_data.bin"), R"({"list":[]})") << c.name;
    // The cases share one save folder. A backup left here could be used by the next case, whose
    // damaged file would then be recovered instead of reported.
    for (const char* f : {"Save/j_cpt_user_anima_box_data.bin.damaged", "Save/j_cpt_user_anima_box_data.bin.bak",
                          "Save/j_cpt_user_anima_box_data.bin.bak.damaged"}) {
      (void)engine::RemoveFile(save.path() + "/" + f);
    }
  }
}

TEST_F(SaveFolderTest, AFailedWriteKeepsTheValuesAndTheFile) {
  game::UserAnimaRecordData record;
  record.Initialize();
  record.AddUserAnimaRecordData(30);
  ASSERT_TRUE(record.Save());
  const std::string before = save.Read("Save/j_user_anima_record_data.bin");
  // The fault switch is shared by the whole process. It is turned off below, and the fixture
  // clears it again in TearDown in case the test ends early.
  engine::GetFileFaults().failWrites = true;
  record.AddUserAnimaRecordData(40);
  engine::ScopedLogCapture log;
  EXPECT_FALSE(record.Save());
  EXPECT_TRUE(log.Contains("cannot save"));
  // A failed save does not take the change back: memory has two entries while the file still has
  // one, until a later save succeeds.
  EXPECT_EQ(record.GetDataList().size(), 2u);
  EXPECT_EQ(save.Read("Save/j_user_anima_record_data.bin"), before);
  engine::GetFileFaults().failWrites = false;
  EXPECT_TRUE(record.Save());  // the next save writes what memory holds
  EXPECT_EQ(save.Read("Save/j_user_anima_record_data.bin"),
            R"({"list":[{"animaID":30,"getCount":1},{"animaID":40,"getCount":1}]})");
}

// Setup must refuse a configuration it cannot use instead of going on without a key. It reports
// the file or the member at fault.
TEST(SaveStoreSetup, AMissingOrBadConfigurationIsAClearError) {
  struct Case {
    const char* name;
    const char* config;  // null: no file
    const char* message;
  };
  const std::vector<Case> cases = {
      {"missing", nullptr, "config/save_store.json: cannot open"},
      {"not json", "{", "not a JSON object"},
      {"no key", R"({"CryptionIV":"AAAAAAAAAAAAAAAAAAAAAA=="})", "\"CryptionKey\" is missing"},
      {"short key", R"({"CryptionKey":"c2hvcnQ=","CryptionIV":"AAAAAAAAAAAAAAAAAAAAAA=="})",
       "\"CryptionKey\" must be the Base64 text of 32 bytes"},
      {"bad iv", R"({"CryptionKey":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=","CryptionIV":"!!"})",
       "\"CryptionIV\" must be the Base64 text of 16 bytes"},
  };
  for (const Case& c : cases) {
    testing_support::TempDir data;
    testing_support::TempDir save;
    if (c.config) data.Write("config/save_store.json", c.config);
    std::string error;
    EXPECT_FALSE(game::SaveStore::Setup(data.path(), save.path(), &error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    // Looks for the start of the short key from its case above, so an error that quoted the
    // rejected value would fail here.
    EXPECT_EQ(error.find("c2hvcnQ"), std::string::npos) << "a key value is never shown";
    EXPECT_FALSE(game::SaveStore::IsSetup());
  }
  // This test has no game context of its own, so it clears the store by hand for the tests that
  // follow.
  game::SaveStore::Reset();
}
