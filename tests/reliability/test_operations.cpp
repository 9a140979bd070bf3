// Operations that write several records: each goes through one journal before its records, a
// failed save leaves every record behind to be written with the next save, and the next start
// finishes an operation a session could not.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "evolution/evolution_scene.h"
#include "game/core/game_context.h"
#include "game/evolution/evolution_data.h"
#include "game/save/game_data_utility.h"
#include "game/save/save_store.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_anima_record_data.h"
#include "game/save/user_data.h"
#include "game/sleep/sleep_reward.h"
#include "save/save_fixture.h"
#include "sleep/home_scene.h"
#include "support/test_world.h"

namespace {

constexpr const char* BOX = "j_cpt_user_anima_box_data.bin";
constexpr const char* RECORD = "j_user_anima_record_data.bin";
constexpr const char* USER = "cpt_j_user_data.bin";
constexpr const char* JOURNAL = "save_journal.json";

// Every step the file layer passes, as "file step" with the file's own name.
std::vector<std::string>& Steps() {
  static std::vector<std::string> s_steps;
  return s_steps;
}

void RecordStep(engine::FileStep _step, const std::string& _path) {
  const char* name = _step == engine::FileStep::TEMPORARY_WRITTEN ? "temporary"
                     : _step == engine::FileStep::BACKUP_KEPT     ? "backup"
                     : _step == engine::FileStep::REPLACED        ? "replaced"
                                                                  : "removed";
  Steps().push_back(std::filesystem::path(_path).filename().string() + " " + name);
}

// Runs `_operation` and checks how it reached the disk: the journal in place before the first
// record is replaced, exactly `_files` replaced, the journal removed at the end.
void ExpectOneJournalledOperation(const std::function<void()>& _operation, const std::set<std::string>& _files) {
  Steps().clear();
  engine::GetFileFaults().onStep = &RecordStep;
  _operation();
  engine::GetFileFaults().onStep = nullptr;
  const std::vector<std::string> steps = Steps();
  std::string all;
  for (const std::string& s : steps) all += s + "; ";
  ASSERT_FALSE(steps.empty()) << "nothing was written";
  EXPECT_EQ(steps.front(), std::string(JOURNAL) + " temporary") << all;
  EXPECT_EQ(steps.at(1), std::string(JOURNAL) + " replaced") << all;
  EXPECT_EQ(steps.back(), std::string(JOURNAL) + " removed") << all;
  std::set<std::string> replaced;
  for (const std::string& s : steps) {
    if (s.ends_with(" replaced") && !s.starts_with(JOURNAL)) replaced.insert(s.substr(0, s.find(' ')));
  }
  EXPECT_EQ(replaced, _files) << all;
}

TEST(Operations, TheSleepRewardWritesBoxAndPlayerRecordAsOneOperation) {
  testing_support::HomeScene scene;
  ASSERT_TRUE(scene.Enter(30, 4));
  ASSERT_NE(scene.anima(), nullptr);
  scene.anima()->m_preExp = 3000;
  ExpectOneJournalledOperation([] { game::ApplySleepReward(); }, {BOX, USER});
}

TEST(Operations, AnEvolutionWritesItsRecordsAsOneOperation) {
  struct Case {
    game::TutorialState tutorial;
    std::set<std::string> files;
  };
  for (const Case& c : {Case{game::TutorialState::MAIN_HELP_WIN_END, {BOX, RECORD, USER}},
                        Case{game::TutorialState::NUTS_HELP_WIN_END, {BOX, RECORD}}}) {
    SCOPED_TRACE("tutorial state " + std::to_string(static_cast<int>(c.tutorial)));
    testing_support::EvolutionScene scene;
    ASSERT_TRUE(scene.Prepare(30, 16, c.tutorial));
    std::string error;
    const auto plan = game::EvolutionData::Plan(static_cast<int32_t>(scene.userAnimaID()), error);
    ASSERT_TRUE(plan) << error;
    ExpectOneJournalledOperation([&] { EXPECT_TRUE(game::EvolutionData::Apply(*plan).isApplied); }, c.files);
  }
}

TEST(Operations, ANewAnimaWritesBoxAndSpeciesRecordAsOneOperation) {
  testing_support::HomeScene scene;
  ASSERT_TRUE(scene.Enter(30, 4));
  ExpectOneJournalledOperation([] { (void)game::GameDataUtility::AddUserAnima(20, 1); }, {BOX, RECORD});
}

// The three records of a purchase, standalone, as the boot builds them.
class BehindTest : public SaveFolderTest {
 protected:
  void Build() {
    box.Initialize();
    record.Initialize();
    user.Initialize();
    ASSERT_TRUE(box.Build());
    ASSERT_TRUE(record.Build());
    ASSERT_TRUE(user.Build());
    box.AddUserAnimaBoxData({.animaID = 30, .level = 4});
    record.AddUserAnimaRecordData(30);
    user.Data.coinNum = 500;
    ASSERT_TRUE(game::SaveStore::SaveRecords({&box, &record, &user}));
  }
  // Buys an egg of species 20 for 300 stars, as the shop does.
  bool Buy() {
    box.AddUserAnimaBoxData({.animaID = 20, .level = 1});
    record.AddUserAnimaRecordData(20);
    user.Data.coinNum -= 300;
    return game::SaveStore::SaveRecords({&box, &record, &user});
  }
  // What a new start reads from the files.
  struct OnDisk {
    size_t boxSize = 0;
    size_t species = 0;
    uint32_t coins = 0;
  };
  OnDisk Restart() {
    game::SaveStore::Reset();
    std::string error;
    EXPECT_TRUE(game::SaveStore::Setup(NAPPET_BUILD_DATA_DIR, save.path(), &error)) << error;
    game::UserAnimaBoxData b;
    game::UserAnimaRecordData r;
    game::UserData u;
    b.Initialize();
    r.Initialize();
    u.Initialize();
    EXPECT_TRUE(b.Build() && r.Build() && u.Build());
    return {b.DataList.size(), r.DataList.size(), u.Data.coinNum};
  }

  game::UserAnimaBoxData box;
  game::UserAnimaRecordData record;
  game::UserData user;
};

TEST_F(BehindTest, AfterAFullDiskEveryRecordBehindIsWrittenWithTheNextSave) {
  ASSERT_NO_FATAL_FAILURE(Build());
  engine::ScopedLogCapture log;
  engine::GetFileFaults().failWrites = true;
  EXPECT_FALSE(Buy());
  EXPECT_EQ(game::SaveStore::RecordsBehind(), 3u);
  EXPECT_TRUE(box.IsBehind() && record.IsBehind() && user.IsBehind());
  // The player chooses the new anima in the box, which saves only the player record, once the
  // disk has room again.
  engine::GetFileFaults().failWrites = false;
  user.Data.selectUserAnimaID = 1;
  ASSERT_TRUE(user.Save());
  EXPECT_EQ(game::SaveStore::RecordsBehind(), 0u);
  EXPECT_FALSE(game::SaveStore::IsSavingFailing());
  EXPECT_TRUE(log.Contains("saved again")) << log.text();
  const OnDisk disk = Restart();
  EXPECT_EQ(disk.boxSize, 2u) << "the box lacks the egg";
  EXPECT_EQ(disk.species, 2u);
  EXPECT_EQ(disk.coins, 200u);
}

TEST_F(BehindTest, ARecordThatFailsAfterTheCommitStaysBehindAndTheNextStartFinishesIt) {
  ASSERT_NO_FATAL_FAILURE(Build());
  engine::ScopedLogCapture log;
  // Only the player record's write fails: the journal and the box landed.
  engine::GetFileFaults().failWritesTo = USER;
  EXPECT_FALSE(Buy());
  engine::GetFileFaults().failWritesTo = nullptr;
  EXPECT_FALSE(box.IsBehind());
  EXPECT_TRUE(user.IsBehind());
  EXPECT_TRUE(game::SaveStore::IsSavingFailing());
  EXPECT_TRUE(game::SaveStore::TakeWriteFailureNotice().has_value());
  EXPECT_TRUE(save.Exists(game::SaveStore::JOURNAL_PATH));
  // A save of another record while one is still behind lands, but is not "saved again".
  engine::GetFileFaults().failWritesTo = USER;
  EXPECT_FALSE(box.Save());
  engine::GetFileFaults().failWritesTo = nullptr;
  EXPECT_FALSE(log.Contains("saved again")) << log.text();
  EXPECT_TRUE(game::SaveStore::IsSavingFailing());
  // The game ends here; the next start finishes the purchase from the journal.
  const OnDisk disk = Restart();
  EXPECT_EQ(disk.boxSize, 2u);
  EXPECT_EQ(disk.species, 2u);
  EXPECT_EQ(disk.coins, 200u);
  EXPECT_FALSE(save.Exists(game::SaveStore::JOURNAL_PATH));
}

TEST_F(BehindTest, AStartThatCannotFinishTheJournalBuildsFromItAndWritesItLater) {
  ASSERT_NO_FATAL_FAILURE(Build());
  engine::GetFileFaults().failWritesTo = USER;
  EXPECT_FALSE(Buy());
  // The disk is still full for the player record at the next start.
  engine::ScopedLogCapture log;
  game::SaveStore::Reset();
  ASSERT_TRUE(game::SaveStore::Setup(NAPPET_BUILD_DATA_DIR, save.path(), nullptr));
  game::UserData u;
  u.Initialize();
  ASSERT_TRUE(u.Build());
  EXPECT_EQ(u.Data.coinNum, 200u) << "the player record comes from the journal";
  EXPECT_TRUE(u.IsBehind());
  engine::GetFileFaults().failWritesTo = nullptr;
  ASSERT_TRUE(u.Save());
  EXPECT_FALSE(save.Exists(game::SaveStore::JOURNAL_PATH));
  EXPECT_EQ(Restart().coins, 200u);
}

TEST_F(BehindTest, AJournalThatIsNotTheStoresOwnChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(Build());
  const std::string userBefore = save.Read("Save/cpt_j_user_data.bin");
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"not JSON", "{\"records\":["},
      {"outside the save folder", R"({"journal":1,"records":[{"file":"../../escape.txt","crc":0,"content":""}]})"},
      {"wrong checksum", R"({"journal":1,"records":[{"file":"Save/cpt_j_user_data.bin","crc":1,"content":"x"}]})"},
  };
  for (const Case& c : cases) {
    save.Write(game::SaveStore::JOURNAL_PATH, c.text);
    engine::ScopedLogCapture log;
    EXPECT_EQ(Restart().coins, 500u) << c.name;
    EXPECT_EQ(save.Read("Save/cpt_j_user_data.bin"), userBefore) << c.name;
    EXPECT_FALSE(save.Exists(game::SaveStore::JOURNAL_PATH)) << c.name;
    EXPECT_TRUE(log.Contains("kept aside")) << c.name << ": " << log.text();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(save.path()).parent_path() / "escape.txt")) << c.name;
  }
}

TEST_F(BehindTest, ASaveThatWouldPassTheReadLimitIsRefusedAndLosesNothing) {
  ASSERT_NO_FATAL_FAILURE(Build());
  const std::string boxBefore = save.Read("Save/j_cpt_user_anima_box_data.bin");
  // Enough anima for an encrypted file above the limit that a start reads back.
  for (uint32_t i = 0; i < 200000; ++i)
    box.DataList.push_back({.userAnimaID = i + 10, .animaID = 30, .level = 4000000000u, .exp = 4000000000u});
  user.Data.coinNum = 1;
  engine::ScopedLogCapture log;
  EXPECT_FALSE(game::SaveStore::SaveRecords({&box, &user}));
  EXPECT_NE(box.GetLastError().find("limit"), std::string::npos) << box.GetLastError();
  EXPECT_EQ(save.Read("Save/j_cpt_user_anima_box_data.bin"), boxBefore);
  EXPECT_TRUE(game::SaveStore::TakeWriteFailureNotice().has_value()) << "the player is told";
  EXPECT_EQ(Restart().coins, 500u) << "the operation is refused whole";
}

// A real small file system: a tmpfs of 256 KiB filled to the last byte, then emptied.
TEST_F(BehindTest, AFullFileSystemLosesNothingAndEverythingLandsOnceThereIsRoom) {
  const std::string mountPoint = save.path() + "/small";
  std::filesystem::create_directories(mountPoint);
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
  }
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{mountPoint};
  game::SaveStore::Reset();
  ASSERT_TRUE(game::SaveStore::Setup(NAPPET_BUILD_DATA_DIR, mountPoint, nullptr));
  ASSERT_NO_FATAL_FAILURE(Build());
  // Fill the file system.
  const std::string filler = mountPoint + "/filler";
  {
    std::ofstream out(filler, std::ios::binary);
    const std::string block(4096, 'x');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  {
    std::ofstream out(mountPoint + "/filler2", std::ios::binary);
    while (out.put('x')) {
    }
  }
  engine::ScopedLogCapture log;
  EXPECT_FALSE(Buy());
  EXPECT_EQ(game::SaveStore::RecordsBehind(), 3u);
  EXPECT_TRUE(log.Contains("No space left on device")) << log.text();
  std::filesystem::remove(filler);
  std::filesystem::remove(mountPoint + "/filler2");
  user.Data.selectUserAnimaID = 1;
  ASSERT_TRUE(user.Save());
  EXPECT_EQ(game::SaveStore::RecordsBehind(), 0u);
  game::SaveStore::Reset();
  ASSERT_TRUE(game::SaveStore::Setup(NAPPET_BUILD_DATA_DIR, mountPoint, nullptr));
  game::UserAnimaBoxData b;
  game::UserData u;
  b.Initialize();
  u.Initialize();
  ASSERT_TRUE(b.Build() && u.Build());
  EXPECT_EQ(b.DataList.size(), 2u);
  EXPECT_EQ(u.Data.coinNum, 200u);
}

// A first start on a read-only file system: the player is told that cause, not the missing folder
// the saves after it run into.
TEST(ReadOnlyStart, TheNoticeNamesTheReadOnlyFileSystem) {
  game::ScopedGameContext context;
  testing_support::TempDir dir;
  const std::string mountPoint = dir.path() + "/ro";
  std::filesystem::create_directories(mountPoint);
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0) {
    GTEST_SKIP() << "no read-only file system can be mounted here: " << std::strerror(errno);
  }
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{mountPoint};
  ASSERT_TRUE(game::SaveStore::Setup(NAPPET_BUILD_DATA_DIR, mountPoint + "/nappet", nullptr));
  engine::ScopedLogCapture log;
  game::UserData user;
  user.Initialize();
  EXPECT_TRUE(user.Build());
  const auto notice = game::SaveStore::TakeWriteFailureNotice();
  ASSERT_TRUE(notice.has_value());
  EXPECT_NE(notice->find("Read-only file system"), std::string::npos) << *notice;
  EXPECT_EQ(notice->find("No such file or directory"), std::string::npos) << *notice;
}

}  // namespace
