/*
 * Checks the player's saved records at three levels: single records over a temporary save folder,
 * the GameDataUtility facade over a small table set, and the whole game booted on an empty or
 * damaged folder. A record is first initialized, which writes a default file where there is none,
 * then built from its file, changed in memory and saved. The exact JSON in the files is compared,
 * so a changed member name, order or default shows up here. Event flags live in a table that
 * outlasts the record object, so tests that imitate a restart must clear it between runs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "game/boot/game_world.h"
#include "game/game_module.h"
#include "game/save/event_flag.h"
#include "game/save/game_data_utility.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_anima_record_data.h"
#include "game/save/user_data.h"
#include "game/save/user_event_flag_data.h"
#include "game/save/user_setting_data.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/msg_win.h"
#include "game/sound/sound_manager.h"
#include "save_fixture.h"

using game::EventFlags;
using game::UserAnimaBoxDataInfo;

namespace {

// Returns the ids in list order, which is the order of adding and not of the numbers.
std::vector<uint32_t> Ids(const game::UserAnimaBoxData& _box) {
  std::vector<uint32_t> ids;
  for (const auto& e : _box.GetUserAnimaBoxDataInfo()) ids.push_back(e.userAnimaID);
  return ids;
}

}  // namespace

TEST_F(SaveFolderTest, BoxIdsAreTheSmallestFreeNumber) {
  game::UserAnimaBoxData box;
  box.Initialize();
  EXPECT_TRUE(box.IsEmpty());
  // Ids start at 0, so 0 is a valid id and cannot stand for "no anima".
  EXPECT_EQ(box.AddUserAnimaBoxData({.animaID = 30, .level = 4}), 0u);
  EXPECT_EQ(box.AddUserAnimaBoxData({.userAnimaID = 77, .animaID = 10, .level = 1}), 1u);  // the given id is replaced
  EXPECT_EQ(box.AddUserAnimaBoxData({.animaID = 20, .level = 1}), 2u);
  // Both the id and the species have to match for an entry to be removed. That leaves 0 and 2 in
  // use, and the next add takes the gap at 1 rather than 3.
  box.DeleteUserAnimaBoxData({.userAnimaID = 1, .animaID = 10});
  EXPECT_EQ(Ids(box), (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(box.AddUserAnimaBoxData({.animaID = 40, .level = 1}), 1u);
  EXPECT_EQ(Ids(box), (std::vector<uint32_t>{0, 2, 1}));  // appended after id 2

  box.DeleteUserAnimaBoxData({.userAnimaID = 2, .animaID = 99});  // species differs: nothing removed
  EXPECT_EQ(box.DataList.size(), 3u);
  // The search takes a signed id, and a negative one finds nothing.
  EXPECT_EQ(box.SearchData(-1), nullptr);
  ASSERT_NE(box.SearchData(2), nullptr);
  EXPECT_EQ(box.SearchData(2)->animaID, 20u);
  EXPECT_EQ(box.SearchData(5), nullptr);

  ASSERT_TRUE(box.Save());
  EXPECT_EQ(Decrypt("Save/j_cpt_user_anima_box_data.bin"),
            R"({"list":[{"userAnimaID":0,"animaID":30,"level":4,"exp":0,"favorite":0},)"
            R"({"userAnimaID":2,"animaID":20,"level":1,"exp":0,"favorite":0},)"
            R"({"userAnimaID":1,"animaID":40,"level":1,"exp":0,"favorite":0}]})");
  game::UserAnimaBoxData again;
  again.Initialize();
  // Reading back keeps the stored order and ids; nothing is sorted or renumbered, so references to
  // an id stay valid across a restart.
  ASSERT_TRUE(again.Build());
  EXPECT_EQ(Ids(again), (std::vector<uint32_t>{0, 2, 1}));
}

// A species has one entry however often it is acquired: 30, 10, 30 gives two entries, with a count
// of 2 for species 30. Entries stay in order of first acquisition, so index 1 is species 10.
TEST_F(SaveFolderTest, SpeciesRecordCountsAcquisitionsAndNeverForgets) {
  game::UserAnimaRecordData record;
  record.Initialize();
  record.AddUserAnimaRecordData(30);
  record.AddUserAnimaRecordData(10);
  record.AddUserAnimaRecordData(30);
  ASSERT_EQ(record.GetDataList().size(), 2u);
  EXPECT_EQ(record.SearchData(30)->getCount, 2u);
  EXPECT_EQ(record.GetUserAnimaRecordDataInfo(1).animaID, 10u);
  EXPECT_TRUE(record.IsExistsAnimaData(10));
  EXPECT_FALSE(record.IsExistsAnimaData(20));
  EXPECT_EQ(game::UserAnimaRecordData::DATA_ELEMENT_NUM, 2u);
}

TEST_F(SaveFolderTest, SettingsDefaultsAndMissingMembers) {
  game::UserSettingData settings;
  settings.Initialize();
  // The settings are stored as plain JSON, so the file is compared without decrypting.
  EXPECT_EQ(save.Read("Save/j_user_setting_data.bin"),
            R"({"bgmVolumeLevel":8,"seVolumeLevel":8,"isBGMEnable":true,"isSEEnable":true})");
  save.Write("Save/j_user_setting_data.bin", R"({"seVolumeLevel":3,"isBGMEnable":true,"bgmVolumeLevel":10})");
  ASSERT_TRUE(settings.Build());
  EXPECT_EQ(settings.GetBgmVolumeLevel(), 10);
  EXPECT_EQ(settings.GetSeVolumeLevel(), 3);
  EXPECT_TRUE(settings.IsBGMEnable());
  // An absent member does not fall back to the default that Initialize writes: a new file has the
  // effects on, but a file without the member turns them off. A setting added later needs care for
  // this reason.
  EXPECT_FALSE(settings.IsSEEnable());  // no member: off
}

TEST(EventFlagTable, AddGetSetFollowTheirRules) {
  game::EventFlag::FlagDatas<bool> table;
  // Room for two flags. The third one added below finds the table full.
  table.Initialize(2, false);
  const auto a = game::Hash32::ComputeCrc32("a", game::kStringEncode::UTF8);
  const auto b = game::Hash32::ComputeCrc32("b", game::kStringEncode::UTF8);
  const auto c = game::Hash32::ComputeCrc32("c", game::kStringEncode::UTF8);
  table.Add(a, true);
  table.Add(a, false);  // already present: the value stays
  EXPECT_TRUE(table.Get(a));
  table.Add(b, false);
  table.Add(c, true);  // full: dropped without a report
  EXPECT_FALSE(table.IsExist(c));
  engine::ScopedLogCapture log;
  EXPECT_FALSE(table.Get(c));
  // The message names c by its text although the table never stored it, so the name comes with the
  // hash and not from the table.
  EXPECT_TRUE(log.Contains("[ERROR]FlagDatas: invalid hash [c]. call Add function. "));
  log.Clear();
  // Set changes flags that are already present and adds none, so c is still unknown afterwards,
  // and the error is logged here too.
  table.Set(c, true);
  EXPECT_TRUE(log.Contains("[ERROR]FlagDatas: invalid hash [c]"));
  EXPECT_FALSE(table.IsExist(c));
  table.Set(b, true);
  EXPECT_TRUE(table.Get(b));
  EXPECT_EQ(table.GetDataNameTable().size(), 2u);
}

TEST_F(SaveFolderTest, EventFlagsPersistAndTheFirstOfTwoNamesWins) {
  {
    game::UserEventFlagData flags;
    flags.Initialize();
    EXPECT_EQ(Decrypt("Save/cpt_j_user_event_flag_data.bin"), R"({"list":[]})");
    engine::ScopedLogCapture log;
    // Asking does not create the flag. Shop, which is set first, therefore comes first in the
    // saved list, although Box was asked for earlier.
    EXPECT_FALSE(flags.IsFlagEnable(EventFlags::FirstTutorial_Box));  // never set: the error line, false
    EXPECT_TRUE(log.Contains("[ERROR]FlagDatas: invalid hash [FirstTutorial_Box]"));
    flags.SetFlagEnable(EventFlags::FirstTutorial_Shop, false);
    flags.SetFlagEnable(EventFlags::FirstTutorial_Box, true);
    // Setting a known flag again changes its value in place: the list keeps one Shop entry in its
    // old position.
    flags.SetFlagEnable(EventFlags::FirstTutorial_Shop, true);
    ASSERT_TRUE(flags.Save());
    EXPECT_EQ(Decrypt("Save/cpt_j_user_event_flag_data.bin"),
              R"({"list":[{"key":"FirstTutorial_Shop","value":true},{"key":"FirstTutorial_Box","value":true}]})");
  }
  // Without this the flags still in memory could answer, and the test would not show that they
  // were read from the file.
  game::EventFlag::Clear();  // the next run
  {
    game::UserEventFlagData flags;
    flags.Initialize();
    ASSERT_TRUE(flags.Build());
    engine::ScopedLogCapture log;
    EXPECT_TRUE(flags.IsFlagEnable(EventFlags::FirstTutorial_Box));
    EXPECT_FALSE(log.Contains("[ERROR]"));
  }
  game::EventFlag::Clear();
  // Two entries with one key: the first adds the flag as false, and the second finds it present
  // and is dropped, as in the table test above.
  save.Write("Save/cpt_j_user_event_flag_data.bin",
             Encrypt(R"({"list":[{"key":"FirstTutorial_Box","value":false},{"key":"FirstTutorial_Box","value":true}]})"));
  game::UserEventFlagData flags;
  flags.Initialize();
  ASSERT_TRUE(flags.Build());
  EXPECT_FALSE(flags.IsFlagEnable(EventFlags::FirstTutorial_Box));
}

// The facade over a small species table of the test's own.
class FacadeTest : public SaveFolderTest {
 protected:
  // The save store is set up first, then the table files are written, since CreateGDSInstance
  // reads them from this folder. CreateGDDInstance follows for the player's records. The rarities
  // 2, 0 and 5 are used by the totals tests.
  void SetUp() override {
    SaveFolderTest::SetUp();
    data.Write("game_data/anima/anima_data.xml",
               "<table name=\"anima\"><info animaID=\"1\" rare=\"2\"/><info animaID=\"2\" rare=\"0\"/>"
               "<info animaID=\"3\" rare=\"5\"/></table>");
    data.Write("game_data/anima/anima_exp_table.xml", "<table name=\"exp\"><info type=\"1\" level=\"1\" exp=\"10\"/></table>");
    data.Write("game_data/text_data.xml", "<table name=\"text\"><info id=\"1\" str_id=\"hello\" text=\"Hi {0}!\"/></table>");
    ASSERT_TRUE(game::GameDataUtility::CreateGDSInstance(data.path())) << game::GameDataUtility::GetLastError();
    ASSERT_TRUE(game::GameDataUtility::CreateGDDInstance());
  }
  testing_support::TempDir data;
};

TEST_F(FacadeTest, AddUserAnimaSavesTheBoxAndTheSpeciesRecord) {
  const std::string boxBefore = save.Read("Save/j_cpt_user_anima_box_data.bin");
  // The return value is the id in the box, not the species. The call writes both the box and the
  // species record, so no separate Save is needed. The second anima of species 3 gets id 1 and
  // raises the count to 2.
  EXPECT_EQ(game::GameDataUtility::AddUserAnima(3, 1), 0u);
  EXPECT_NE(save.Read("Save/j_cpt_user_anima_box_data.bin"), boxBefore);
  EXPECT_EQ(Decrypt("Save/j_cpt_user_anima_box_data.bin"),
            R"({"list":[{"userAnimaID":0,"animaID":3,"level":1,"exp":0,"favorite":0}]})");
  EXPECT_EQ(save.Read("Save/j_user_anima_record_data.bin"), R"({"list":[{"animaID":3,"getCount":1}]})");
  EXPECT_EQ(game::GameDataUtility::AddUserAnima(3, 1), 1u);
  EXPECT_EQ(save.Read("Save/j_user_anima_record_data.bin"), R"({"list":[{"animaID":3,"getCount":2}]})");
  EXPECT_TRUE(game::GameDataUtility::IsExistsUserAnimaRecord(3));
  EXPECT_FALSE(game::GameDataUtility::IsExistsUserAnimaRecord(1));
}

// Each species gives the tens of one level. Of the two entries of species 1 the level 55 counts,
// for 5, and the level 12 adds nothing; species 3 at level 35 gives 3, so the total is 8. Levels
// below 10 give 0.
TEST_F(FacadeTest, TotalsCountEachSpeciesOnce) {
  auto* box = game::GameDataUtility::GetUserAnimaBoxData();
  EXPECT_EQ(game::GameDataUtility::CalcTotalPanelFrameLv(), 0u);
  box->AddUserAnimaBoxData({.animaID = 1, .level = 12});
  box->AddUserAnimaBoxData({.animaID = 1, .level = 55});
  box->AddUserAnimaBoxData({.animaID = 3, .level = 35});
  EXPECT_EQ(game::GameDataUtility::CalcTotalPanelFrameLv(), 5u + 3u);
  box->DataList.clear();
  box->AddUserAnimaBoxData({.animaID = 1, .level = 9});
  box->AddUserAnimaBoxData({.animaID = 3, .level = 1});
  EXPECT_EQ(game::GameDataUtility::CalcTotalPanelFrameLv(), 0u);

  auto* record = game::GameDataUtility::GetUserAnimaRecordData();
  record->AddUserAnimaRecordData(1);
  record->AddUserAnimaRecordData(2);   // rarity 0 adds nothing
  record->AddUserAnimaRecordData(3);   // no anima of it in the box any more: still counts
  record->AddUserAnimaRecordData(99);  // not in the table
  box->DataList.clear();
  // The rarity total is taken from the species record, so an empty box does not lower it: 2 for
  // species 1, 0 for species 2, 5 for species 3, and nothing for 99, which has no row.
  EXPECT_EQ(game::GameDataUtility::CalcTotalRare(), 2u + 5u);
}

TEST_F(FacadeTest, TextsAndFlagsGoThroughTheFacade) {
  EXPECT_EQ(game::GameDataUtility::SearchText("hello"), "Hi {0}!");
  engine::ScopedLogCapture log;
  // An unknown text id is returned as it is, so the screen shows the id instead of an empty
  // string. The placeholder {0} above is likewise left for the caller to fill.
  EXPECT_EQ(game::GameDataUtility::SearchText("nope"), "nope");
  EXPECT_TRUE(log.Contains("the text table has no text \"nope\""));
  game::GameDataUtility::SetUserEventFlagEnable(EventFlags::FirstTutorial_Shop, true);
  EXPECT_TRUE(game::GameDataUtility::IsUserEventFlagEnable(EventFlags::FirstTutorial_Shop));
}

// First-visit flags are unknown until the first visit ends: asking for one then is no error.
TEST_F(FacadeTest, AFlagNeverSetReadsAsNotSetWithoutAnError) {
  engine::ScopedLogCapture log;
  EXPECT_FALSE(game::GameDataUtility::IsUserEventFlagSet(EventFlags::FirstTutorial_Box));
  EXPECT_FALSE(log.Contains("FirstTutorial_Box"));
  // A flag stored as false and a flag never stored read alike through this call, so it cannot tell
  // the two apart.
  game::GameDataUtility::SetUserEventFlagEnable(EventFlags::FirstTutorial_Box, false);
  EXPECT_FALSE(game::GameDataUtility::IsUserEventFlagSet(EventFlags::FirstTutorial_Box));
  game::GameDataUtility::SetUserEventFlagEnable(EventFlags::FirstTutorial_Box, true);
  EXPECT_TRUE(game::GameDataUtility::IsUserEventFlagSet(EventFlags::FirstTutorial_Box));
}

TEST_F(FacadeTest, ABrokenTableFailsTheBuildNamingTheFile) {
  // The other tables are still the good ones from SetUp, so the path in the error has to come from
  // the file replaced here.
  data.Write("game_data/anima/anima_exp_table.xml", "<table><info type=\"x\"/></table>");
  engine::ScopedLogCapture log;
  EXPECT_FALSE(game::GameDataUtility::CreateGDSInstance(data.path()));
  EXPECT_NE(game::GameDataUtility::GetLastError().find("game_data/anima/anima_exp_table.xml"), std::string::npos);
}

// The whole game over an empty save folder.
class FirstStartTest : public ::testing::Test {
 protected:
  // Starts the game on the shipped data and the temporary save folder. The game is registered
  // before Initialize, and 40 frames of 1/60 second bring the boot to its end or to its first
  // question. The assignment builds the new engine before it drops the old one, so a test that
  // boots again must reset e first.
  void Boot() {
    engine::EngineOptions o;
    o.folders = {.readOnly = NAPPET_BUILD_DATA_DIR, .writable = save.path()};
    o.virtualClock = true;
    o.logFile.clear();
    e = std::make_unique<engine::Engine>(o);
    game::RegisterGame(*e);
    std::string error;
    ASSERT_TRUE(e->Initialize(&error)) << error;
    for (int i = 0; i < 40; ++i) e->RunFrame(1.0f / 60.0f);
  }
  // Takes the key and IV from the save store, so it can be used only once Boot has set the store
  // up.
  std::string Decrypt(const std::string& _relative) const {
    game::StringCryptioner c;
    c.key = *game::StringCryptioner::StrToByte(game::SaveStore::CryptionKey());
    c.iv = *game::StringCryptioner::StrToByte(game::SaveStore::CryptionIV());
    return c.Decryption(save.Read(_relative)).value_or("<undecryptable>");
  }
  testing_support::TempDir save;
  // Declared after the save folder so that it is destroyed first: the folder still exists while
  // the engine shuts down.
  std::unique_ptr<engine::Engine> e;
};

TEST_F(FirstStartTest, WritesTheFiveDefaultFilesAndReadsThemBack) {
  Boot();
  EXPECT_EQ(e->StateDump()["boot"], "GAME");
  EXPECT_EQ(Decrypt("Save/cpt_j_user_data.bin"),
            R"({"coinNum":0,"nutsNum":0,"selectUserAnimaID":0,"tutorialState":0,"dailyNutsBonusNum":0,)"
            R"("lastDailyNutsBonusTicks":0,"version":"1.1.0"})");
  // The user data, the box and the event flags are encrypted; the species record and the settings
  // are plain JSON.
  EXPECT_EQ(Decrypt("Save/j_cpt_user_anima_box_data.bin"), R"({"list":[]})");
  EXPECT_EQ(save.Read("Save/j_user_anima_record_data.bin"), R"({"list":[]})");
  EXPECT_EQ(Decrypt("Save/cpt_j_user_event_flag_data.bin"), R"({"list":[]})");
  EXPECT_EQ(save.Read("Save/j_user_setting_data.bin"),
            R"({"bgmVolumeLevel":8,"seVolumeLevel":8,"isBGMEnable":true,"isSEEnable":true})");
  EXPECT_FLOAT_EQ(e->StateDump()["settings"]["bgmVolumeLevel"].get<float>(), 8.0f);

  // The second start reads what the first left, with a change made in between.
  game::GameDataUtility::AddUserCoinNum(100);
  // Coins change in memory and need this call to reach the file. AddUserAnima below writes its own
  // two files.
  game::GameDataUtility::Save();
  (void)game::GameDataUtility::AddUserAnima(30, 4);
  // Ends the first run completely before the second starts, so what is found afterwards was read
  // from the files.
  e.reset();
  Boot();
  EXPECT_EQ(e->StateDump()["user"]["coinNum"], 100);
  EXPECT_EQ(e->StateDump()["box"][0]["animaID"], 30);
  EXPECT_EQ(e->StateDump()["record"][0]["getCount"], 1);
  EXPECT_EQ(e->StateDump()["flags"]["FirstTutorial_Box"], false);
}

TEST_F(FirstStartTest, StarsAddUpInMemoryUntilSaved) {
  Boot();
  game::GameDataUtility::SetUserCoinNum(500);
  const std::string file = save.Read("Save/cpt_j_user_data.bin");
  game::GameDataUtility::AddUserCoinNum(100);
  EXPECT_EQ(game::GameDataUtility::GetUserCoinNum(), 600u);
  EXPECT_EQ(save.Read("Save/cpt_j_user_data.bin"), file);
  // The nuts start at 0, so this first add reaches the maximum exactly. Adding 5 more would wrap
  // round to 4 if the sum were not limited.
  game::GameDataUtility::AddUserNutsNum(UINT32_MAX);
  game::GameDataUtility::AddUserNutsNum(5);
  EXPECT_EQ(game::GameDataUtility::GetUserNutsNum(), UINT32_MAX);  // held at the top, never wrapped
}

TEST_F(FirstStartTest, MusicAndEffectVolumesComeFromTheSettings) {
  // Written before the boot, so the game reads this file instead of making the default one.
  save.Write("Save/j_user_setting_data.bin", R"({"bgmVolumeLevel":3,"seVolumeLevel":10,"isBGMEnable":false,"isSEEnable":true})");
  Boot();
  // Music is switched off, so its volume is 0 in spite of level 3. A level is otherwise divided by
  // 10 and limited to 1: 8 gives 0.8, and 15 gives 1.
  EXPECT_FLOAT_EQ(game::SoundManager::GetVolumeBGM(), 0.0f);
  EXPECT_FLOAT_EQ(game::SoundManager::GetVolumeSE(), 1.0f);
  EXPECT_FLOAT_EQ(game::GameWorld::CalcVolume(true, 8), 0.8f);
  EXPECT_FLOAT_EQ(game::GameWorld::CalcVolume(true, 0), 0.0f);
  EXPECT_FLOAT_EQ(game::GameWorld::CalcVolume(true, 15), 1.0f);
}

TEST_F(FirstStartTest, ADamagedSaveAsksThePlayerToStartOverOrQuit) {
  // Both answers are tried on the same folder. Two files are damaged and the species record is
  // good, to show that the answer touches just the damaged ones.
  for (const bool startOver : {true, false}) {
    e.reset();
    save.Write("Save/cpt_j_user_data.bin", "damaged!");
    save.Write("Save/j_user_setting_data.bin", "{\"bgmVolumeLevel\":");
    save.Write("Save/j_user_anima_record_data.bin", R"({"list":[{"animaID":30,"getCount":1}]})");
    engine::ScopedLogCapture log;
    Boot();
    // The boot waits on the question; nothing was written.
    EXPECT_EQ(e->StateDump()["boot"], "BUILD_GDD");
    EXPECT_EQ(e->StateDump()["windows"], nlohmann::json::array({"MsgWinYesNo"}));
    game::MsgWin* win = game::GameUtility::GetMsgWinYesNo();
    ASSERT_NE(win, nullptr);
    // The question lists the damaged files one per line, so both are reported together instead of
    // one after the other.
    EXPECT_NE(win->m_RefWinTextComp->text().find("Save/cpt_j_user_data.bin\nSave/j_user_setting_data.bin"), std::string::npos)
        << win->m_RefWinTextComp->text();
    EXPECT_EQ(e->world().Find("TopInputMask"), nullptr) << "the window can be answered";
    EXPECT_EQ(save.Read("Save/cpt_j_user_data.bin"), "damaged!");
    EXPECT_FALSE(save.Exists("Save/cpt_j_user_data.bin.damaged"));
    EXPECT_TRUE(log.Contains("Save/j_user_setting_data.bin: the content is not valid JSON"));

    // Sets the answer directly instead of pressing a button. The frames that follow let the boot
    // act on it, and the loop stops early once the game asks to quit.
    win->SetResultID(startOver ? game::MsgWinResultID::YES : game::MsgWinResultID::NO);
    for (int i = 0; i < 40 && !e->isQuitRequested(); ++i) e->RunFrame(1.0f / 60.0f);
    EXPECT_FALSE(win->IsOpen());
    if (startOver) {
      EXPECT_FALSE(e->isQuitRequested());
      EXPECT_EQ(e->StateDump()["boot"], "GAME");
      EXPECT_EQ(e->StateDump()["scenes"], nlohmann::json::array({"Prologue"}));  // a new game
      EXPECT_EQ(save.Read("Save/cpt_j_user_data.bin.damaged"), "damaged!");
      EXPECT_EQ(save.Read("Save/j_user_setting_data.bin.damaged"), "{\"bgmVolumeLevel\":");
      EXPECT_EQ(save.Read("Save/j_user_setting_data.bin"),
                R"({"bgmVolumeLevel":8,"seVolumeLevel":8,"isBGMEnable":true,"isSEEnable":true})");
      // The first 13 characters reach just past the coin number, enough to tell a fresh default
      // record from the damaged text.
      EXPECT_EQ(Decrypt("Save/cpt_j_user_data.bin").substr(0, 13), R"({"coinNum":0,)");
      // Records that were fine stay as they were.
      EXPECT_EQ(save.Read("Save/j_user_anima_record_data.bin"), R"({"list":[{"animaID":30,"getCount":1}]})");
    } else {
      EXPECT_TRUE(e->isQuitRequested());
      // Declining is an ordinary way to leave, so the exit status is 0 and the damaged files stay
      // under their own names.
      EXPECT_EQ(e->quitStatus(), 0);
      EXPECT_EQ(save.Read("Save/cpt_j_user_data.bin"), "damaged!");
      EXPECT_EQ(save.Read("Save/j_user_setting_data.bin"), "{\"bgmVolumeLevel\":");
      EXPECT_FALSE(save.Exists("Save/cpt_j_user_data.bin.damaged"));
    }
    // The first pass leaves set-aside copies behind; the second pass expects none and would fail
    // if they stayed.
    for (const char* f : {"Save/cpt_j_user_data.bin.damaged", "Save/j_user_setting_data.bin.damaged"}) {
      (void)engine::RemoveFile(save.path() + "/" + f);
    }
  }
}
