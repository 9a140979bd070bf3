// Faults of the file system, injected through the file layer: a full disk, a save folder that
// cannot be written, a file that cannot be read. Memory keeps its values, the files on disk
// stay as they were, the player is told once and the game goes on.
#include <gtest/gtest.h>

#include <string>

#include "engine/files.h"
#include "engine/log.h"
#include "game/save/game_data_utility.h"
#include "game/boot/game_world.h"
#include "game/save/save_store.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_anima_record_data.h"
#include "game/save/user_data.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/msg_win.h"
#include "save/save_fixture.h"
#include "sleep/home_scene.h"
#include "support/test_world.h"

namespace {

using testing_support::TempDir;

struct WriteFault {
  const char* name;
  engine::FileFaults faults;
  const char* cause;  // what the error must say
};

const WriteFault WRITE_FAULTS[] = {
    {"full disk", {.failWrites = true}, "No space left on device"},
    {"save folder not writable", {.failFolderWrites = true}, "Permission denied"},
};

class FaultGuard {
 public:
  explicit FaultGuard(const engine::FileFaults& _faults) { engine::GetFileFaults() = _faults; }
  ~FaultGuard() { engine::GetFileFaults() = {}; }
};

TEST(FileFaults, AFailedReplaceLeavesTheFileItsBackupAndNoTemporary) {
  for (const WriteFault& f : WRITE_FAULTS) {
    TempDir dir;
    const std::string path = dir.path() + "/rec.bin";
    ASSERT_TRUE(engine::WriteFileKeepingBackup(path, "first"));
    ASSERT_TRUE(engine::WriteFileKeepingBackup(path, "second"));
    std::string error;
    {
      FaultGuard guard(f.faults);
      EXPECT_FALSE(engine::WriteFileKeepingBackup(path, "third", &error)) << f.name;
      EXPECT_FALSE(engine::WriteFileAtomic(dir.path() + "/new.bin", "x")) << f.name;
    }
    EXPECT_NE(error.find(f.cause), std::string::npos) << f.name << ": " << error;
    EXPECT_EQ(dir.Read("rec.bin"), "second") << f.name;
    EXPECT_EQ(dir.Read("rec.bin.bak"), "first") << f.name;
    EXPECT_FALSE(dir.Exists("rec.bin.tmp")) << f.name;
    EXPECT_FALSE(dir.Exists("rec.bin.bak.tmp")) << f.name;
    EXPECT_FALSE(dir.Exists("new.bin")) << f.name;
  }
}

TEST(FileFaults, AnUnreadableFileSaysSoAndStaysAsItWas) {
  TempDir dir;
  dir.Write("a.txt", "content");
  std::string error;
  {
    FaultGuard guard({.failReads = true});
    EXPECT_FALSE(engine::ReadWholeFile(dir.path() + "/a.txt", &error));
  }
  EXPECT_NE(error.find("Input/output error"), std::string::npos) << error;
  EXPECT_NE(error.find("a.txt"), std::string::npos) << error;
  EXPECT_EQ(dir.Read("a.txt"), "content");
}

TEST(FileFaults, TheStepHookSeesEachStepOfAReplaceInOrder) {
  TempDir dir;
  static std::string s_steps;
  s_steps.clear();
  engine::GetFileFaults().onStep = [](engine::FileStep _step, const std::string&) {
    s_steps += _step == engine::FileStep::TEMPORARY_WRITTEN ? "T" : _step == engine::FileStep::BACKUP_KEPT ? "B" : "R";
  };
  ASSERT_TRUE(engine::WriteFileKeepingBackup(dir.path() + "/f", "1"));
  ASSERT_TRUE(engine::WriteFileAtomic(dir.path() + "/g", "1"));
  engine::GetFileFaults() = {};
  EXPECT_EQ(s_steps, "TBRTR");
}

// The records of the save store under each write fault.
TEST_F(SaveFolderTest, EveryRecordKeepsItsValuesAndFileWhenASaveFails) {
  for (const WriteFault& f : WRITE_FAULTS) {
    game::UserAnimaBoxData box;
    box.Initialize();
    box.AddUserAnimaBoxData({.userAnimaID = 0, .animaID = 10, .level = 3, .exp = 0, .favorite = 0});
    ASSERT_TRUE(box.Save());
    const std::string before = save.Read("Save/j_cpt_user_anima_box_data.bin");
    const std::string backupBefore = save.Read("Save/j_cpt_user_anima_box_data.bin.bak");
    box.DataList.front().level = 4;
    engine::ScopedLogCapture log;
    {
      FaultGuard guard(f.faults);
      EXPECT_FALSE(box.Save()) << f.name;
    }
    EXPECT_NE(box.GetLastError().find(f.cause), std::string::npos) << f.name << ": " << box.GetLastError();
    EXPECT_EQ(box.DataList.front().level, 4u) << f.name;
    EXPECT_EQ(save.Read("Save/j_cpt_user_anima_box_data.bin"), before) << f.name;
    EXPECT_EQ(save.Read("Save/j_cpt_user_anima_box_data.bin.bak"), backupBefore) << f.name;
    EXPECT_TRUE(game::SaveStore::IsSavingFailing());
    // The notice is handed out once however many saves fail after it.
    ASSERT_TRUE(game::SaveStore::TakeWriteFailureNotice().has_value()) << f.name;
    {
      FaultGuard guard(f.faults);
      EXPECT_FALSE(box.Save());
    }
    EXPECT_FALSE(game::SaveStore::TakeWriteFailureNotice().has_value()) << f.name;
    // Once the disk takes writes again, the next save writes what memory holds.
    ASSERT_TRUE(box.Save());
    EXPECT_FALSE(game::SaveStore::IsSavingFailing());
    game::UserAnimaBoxData reread;
    reread.Initialize();
    ASSERT_TRUE(reread.Build());
    ASSERT_EQ(reread.DataList.size(), 1u);
    EXPECT_EQ(reread.DataList.front().level, 4u) << f.name;
    box.DeleteDataFile();
  }
}

TEST_F(SaveFolderTest, AFirstStartOnAFolderThatCannotBeWrittenKeepsTheDefaultsInMemory) {
  FaultGuard guard({.failFolderWrites = true});
  engine::ScopedLogCapture log;
  game::UserAnimaRecordData record;
  EXPECT_TRUE(record.Initialize());
  EXPECT_TRUE(record.Build());
  EXPECT_TRUE(record.GetDataList().empty());
  EXPECT_FALSE(save.Exists("Save/j_user_anima_record_data.bin"));
  EXPECT_TRUE(log.Contains("Permission denied")) << log.text();
  EXPECT_TRUE(game::SaveStore::IsSavingFailing());
}

TEST_F(SaveFolderTest, AFileThatCannotBeReadAtStartIsReportedAndNotTouched) {
  game::UserAnimaRecordData record;
  record.Initialize();
  record.AddUserAnimaRecordData(30);
  ASSERT_TRUE(record.Save());
  ASSERT_TRUE(record.Save());
  const std::string before = save.Read("Save/j_user_anima_record_data.bin");
  game::UserAnimaRecordData again;
  again.Initialize();
  {
    FaultGuard guard({.failReads = true});
    engine::ScopedLogCapture log;
    EXPECT_FALSE(again.Build());
    EXPECT_TRUE(again.IsDamaged());
    EXPECT_NE(again.GetLastError().find("Input/output error"), std::string::npos) << again.GetLastError();
  }
  EXPECT_EQ(save.Read("Save/j_user_anima_record_data.bin"), before);
  EXPECT_FALSE(save.Exists("Save/j_user_anima_record_data.bin.damaged"));
  // While the player has not chosen, nothing is written over it.
  EXPECT_FALSE(again.Save());
  EXPECT_EQ(save.Read("Save/j_user_anima_record_data.bin"), before);
}

// The whole game: saving fails during play.
class PlayWithFaultsTest : public ::testing::Test {
 protected:
  void TearDown() override { engine::GetFileFaults() = {}; }

  game::MsgWin* SimpleOK() { return game::GameUtility::GetMsgWinSimpleOK(); }
  bool NoticeShown() {
    game::MsgWin* win = SimpleOK();
    return win && win->IsOpen();
  }
  std::string NoticeText() {
    game::MsgWin* win = SimpleOK();
    return win && win->m_RefWinTextComp ? win->m_RefWinTextComp->m_text : std::string();
  }
};

TEST_F(PlayWithFaultsTest, ThePlayerIsToldOnceAndPlayGoesOn) {
  for (const WriteFault& f : WRITE_FAULTS) {
    SCOPED_TRACE(f.name);
    testing_support::HomeScene scene;
    ASSERT_TRUE(scene.Enter(10, 3));
    game::UserData* user = game::GameDataUtility::GetUserData();
    ASSERT_NE(user, nullptr);
    ASSERT_TRUE(user->Save());
    const std::string file = user->GetFullPath();
    const std::string before = engine::ReadWholeFile(file).value_or("");
    engine::GetFileFaults() = f.faults;
    user->SetCoinNum(user->GetCoinNum() + 100);
    const uint32_t coins = user->GetCoinNum();
    game::GameDataUtility::Save();
    game::GameDataUtility::Save();
    scene.world().Frames(3);
    ASSERT_TRUE(NoticeShown());
    EXPECT_NE(NoticeText().find("could not be saved"), std::string::npos) << NoticeText();
    EXPECT_NE(NoticeText().find(f.cause), std::string::npos) << NoticeText();
    EXPECT_EQ(NoticeText().find("/Save/"), std::string::npos) << "paths are for the log: " << NoticeText();
    ASSERT_TRUE(scene.world().Tap("ButtonOK"));
    scene.world().Frames(3);
    EXPECT_FALSE(NoticeShown());
    // More failing saves while the fault lasts say nothing more.
    game::GameDataUtility::Save();
    scene.world().Frames(3);
    EXPECT_FALSE(NoticeShown());
    EXPECT_EQ(user->GetCoinNum(), coins);
    EXPECT_EQ(engine::ReadWholeFile(file).value_or(""), before);
    // The game goes on: the home scene still runs and the next save once the fault is gone
    // writes what memory holds.
    engine::GetFileFaults() = {};
    EXPECT_TRUE(user->Save());
    EXPECT_NE(engine::ReadWholeFile(file).value_or(""), before);
    EXPECT_NE(scene.mainGame(), nullptr);
    EXPECT_FALSE(scene.world().engine().isQuitRequested());
    // A new failure after saving worked again is told again.
    engine::GetFileFaults() = f.faults;
    game::GameDataUtility::Save();
    scene.world().Frames(3);
    EXPECT_TRUE(NoticeShown());
    engine::GetFileFaults() = {};
  }
}

TEST_F(PlayWithFaultsTest, ANoticeTakenDownByASceneLeavesTheScenesOwnWindowAlone) {
  testing_support::HomeScene scene;
  ASSERT_TRUE(scene.Enter(10, 3));
  engine::GetFileFaults().failWrites = true;
  game::GameDataUtility::Save();
  scene.world().Frames(2);
  ASSERT_TRUE(NoticeShown());
  // A scene closes every window and asks its own question in the same window.
  game::GameUtility::CloseMsgWinOK();
  game::MsgWin* own = game::GameUtility::ShowMsgWinOK("A question of the scene", /*_isSimple=*/true);
  ASSERT_NE(own, nullptr);
  scene.world().Frames(2);
  ASSERT_TRUE(scene.world().Tap("ButtonOK"));
  scene.world().Frames(2);
  // The answer is the scene's to read and the window the scene's to close.
  EXPECT_TRUE(own->IsOpen());
  EXPECT_TRUE(own->IsResultOK());
  EXPECT_EQ(NoticeText(), "A question of the scene");
  engine::GetFileFaults() = {};
}

}  // namespace
