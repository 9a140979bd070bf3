// Crash safety of the save store: a child keeps saving and is killed with SIGKILL, at random
// moments and at each step of a save; after every kill the records must load whole, with the
// last save the child reported complete or the one it was in the middle of.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "game/core/game_context.h"
#include "game/save/save_store.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_anima_record_data.h"
#include "game/save/user_data.h"
#include "game/save/user_setting_data.h"
#include "support/test_world.h"

namespace {

struct ChildRun {
  int status = 0;
  std::map<std::string, uint32_t> lastReported;  // record -> last generation reported saved
  std::string errors;
};

// Runs the driver with `_args`; kills it after `_killAfter` (never when negative) and reads all
// it reported.
ChildRun RunDriver(const std::vector<std::string>& _args, std::chrono::microseconds _killAfter) {
  int out[2];
  int err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(SAVE_KILL_DRIVER));
    for (const std::string& a : _args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(SAVE_KILL_DRIVER, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  std::string text;
  char buf[4096];
  if (_killAfter.count() >= 0) {
    // The clock starts at the child's first save, however long a loaded machine takes to start it.
    while (text.find('\n') == std::string::npos) {
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
    std::this_thread::sleep_for(_killAfter);
    ::kill(pid, SIGKILL);
  }
  ChildRun run;
  ::waitpid(pid, &run.status, 0);
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) run.errors.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  ::close(err[0]);
  std::istringstream lines(text);
  std::string record;
  uint32_t generation = 0;
  while (lines >> record >> generation) run.lastReported[record] = generation;
  return run;
}

class SaveKillTest : public ::testing::Test {
 protected:
  // The store and the records of these tests live here, not in a world.
  game::ScopedGameContext m_context;

  // Loads both records as a new start would and checks them against what the child reported
  // before it died; `_prefix` says which kill this was.
  void ExpectWhole(const std::string& _prefix) {
    game::SaveStore::Reset();
    std::string error;
    ASSERT_TRUE(game::SaveStore::Setup(NAPPET_BUILD_DATA_DIR, save.path(), &error)) << error;
    engine::ScopedLogCapture log;
    game::UserAnimaBoxData box;
    game::UserSettingData settings;
    ASSERT_TRUE(box.Initialize());
    ASSERT_TRUE(settings.Initialize());
    ASSERT_TRUE(box.Build()) << _prefix << box.GetLastError();
    ASSERT_TRUE(settings.Build()) << _prefix << settings.GetLastError();
    EXPECT_FALSE(log.Contains("damaged")) << _prefix << log.text();
    for (const char* file : {"Save/j_cpt_user_anima_box_data.bin", "Save/j_user_setting_data.bin"}) {
      EXPECT_FALSE(save.Exists(std::string(file) + ".damaged")) << _prefix << file;
      EXPECT_FALSE(save.Read(file).empty()) << _prefix << file << " is empty";
    }
    ASSERT_EQ(box.DataList.size(), 1u) << _prefix;
    const uint32_t boxGen = box.DataList.front().level;
    EXPECT_EQ(box.DataList.front().exp, boxGen * 7) << _prefix << "a box of two generations";
    const auto settingsGen = static_cast<uint32_t>(settings.Data.bgmVolumeLevel);
    EXPECT_EQ(settings.Data.seVolumeLevel, settings.Data.bgmVolumeLevel * 3) << _prefix << "settings of two generations";
    // A save the child began but did not report may or may not have landed; nothing else may show.
    EXPECT_TRUE(boxGen == m_box || boxGen == m_boxBegun)
        << _prefix << "box generation " << boxGen << ", last saved " << m_box << ", last begun " << m_boxBegun;
    EXPECT_TRUE(settingsGen == m_settings || settingsGen == m_settingsBegun)
        << _prefix << "settings generation " << settingsGen << ", last saved " << m_settings << ", last begun "
        << m_settingsBegun;
    m_box = m_boxBegun = boxGen;
    m_settings = m_settingsBegun = settingsGen;
  }

  // The first start: records exist with generation 1 before any kill.
  void FirstStart() {
    const ChildRun run = RunDriver({NAPPET_BUILD_DATA_DIR, save.path(), "1"}, std::chrono::microseconds(-1));
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.errors;
    m_box = m_boxBegun = run.lastReported.at("box");
    m_settings = m_settingsBegun = run.lastReported.at("settings");
    ASSERT_EQ(m_box, 1u);
  }

  void Took(const ChildRun& _run) {
    auto take = [&](const char* _key, uint32_t& _into) {
      if (auto it = _run.lastReported.find(_key); it != _run.lastReported.end()) _into = it->second;
    };
    take("box", m_box);
    take("box-begin", m_boxBegun);
    take("settings", m_settings);
    take("settings-begin", m_settingsBegun);
  }

  testing_support::TempDir save;
  uint32_t m_box = 0;  // last generation reported saved, and last begun
  uint32_t m_boxBegun = 0;
  uint32_t m_settings = 0;
  uint32_t m_settingsBegun = 0;
};

TEST_F(SaveKillTest, KilledAtRandomMomentsEveryRecordLoadsWhole) {
  ASSERT_NO_FATAL_FAILURE(FirstStart());
  const unsigned seed = std::random_device{}();
  std::mt19937 rng(seed);
  // From the first save to several saves in: kills land in writes, between the backup and the
  // rename, after the rename and between the two records.
  std::uniform_int_distribution<int> delay(0, 15000);
  int killedWhileRunning = 0;
  for (int kill = 1; kill <= 200; ++kill) {
    const std::string prefix = "kill " + std::to_string(kill) + " (seed " + std::to_string(seed) + "): ";
    const ChildRun run = RunDriver({NAPPET_BUILD_DATA_DIR, save.path()}, std::chrono::microseconds(delay(rng)));
    ASSERT_TRUE(WIFSIGNALED(run.status) || (WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0))
        << prefix << "the driver failed: " << run.errors;
    if (WIFSIGNALED(run.status)) ++killedWhileRunning;
    Took(run);
    ASSERT_NO_FATAL_FAILURE(ExpectWhole(prefix));
  }
  EXPECT_EQ(killedWhileRunning, 200);
}

TEST_F(SaveKillTest, KilledAtEachStepOfASaveTheRecordLoadsWhole) {
  ASSERT_NO_FATAL_FAILURE(FirstStart());
  struct Case {
    const char* step;
    const char* file;
    const char* leftOver;  // the file the cut leaves beside the record, if any
  };
  const Case cases[] = {
      {"temporary", "box", "Save/j_cpt_user_anima_box_data.bin.tmp"},
      {"backup", "box", "Save/j_cpt_user_anima_box_data.bin.tmp"},
      {"replaced", "box", nullptr},
      {"temporary", "settings", "Save/j_user_setting_data.bin.tmp"},
      {"backup", "settings", "Save/j_user_setting_data.bin.tmp"},
      {"replaced", "settings", nullptr},
  };
  for (const Case& c : cases) {
    for (const char* nth : {"1", "3"}) {
      if (c.leftOver) {
        std::filesystem::remove(save.path() + "/" + c.leftOver);
      }
      const std::string prefix = std::string("killed at the ") + c.step + " step of save " + nth + " of " + c.file + ": ";
      const ChildRun run =
          RunDriver({NAPPET_BUILD_DATA_DIR, save.path(), "0", c.step, c.file, nth}, std::chrono::microseconds(-1));
      ASSERT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL) << prefix << run.errors;
      if (c.leftOver) {
        EXPECT_TRUE(save.Exists(c.leftOver)) << prefix << "the cut was not where the test meant it";
      }
      Took(run);
      const uint32_t savedBefore = std::string(c.file) == "box" ? m_box : m_settings;
      const uint32_t begun = std::string(c.file) == "box" ? m_boxBegun : m_settingsBegun;
      ASSERT_NO_FATAL_FAILURE(ExpectWhole(prefix));
      // Before the rename the old content stands; after it, the new one.
      EXPECT_EQ(std::string(c.file) == "box" ? m_box : m_settings, std::string(c.step) == "replaced" ? begun : savedBefore)
          << prefix;
    }
  }
}

}  // namespace

// The multi-record operations (the sleep reward: box and player record; the first evolution:
// box, species record and player record) killed at every step of each of their files, the
// journal included, and at random moments: every start finds all records of the last operation
// or all of the one before, never a mix.
class OperationKillTest : public ::testing::Test {
 protected:
  // The store and the records of these tests live here, not in a world.
  game::ScopedGameContext m_context;

  // Starts as the game does (finishing a journal left behind) and checks that the three records
  // hold one operation; returns its number.
  uint32_t ExpectOneOperation(const std::string& _prefix) {
    game::SaveStore::Reset();
    engine::ScopedLogCapture log;
    std::string error;
    EXPECT_TRUE(game::SaveStore::Setup(NAPPET_BUILD_DATA_DIR, save.path(), &error)) << error;
    EXPECT_FALSE(save.Exists(game::SaveStore::JOURNAL_PATH)) << _prefix << "the start did not finish the journal";
    game::UserAnimaBoxData box;
    game::UserAnimaRecordData record;
    game::UserData user;
    EXPECT_TRUE(box.Initialize());
    EXPECT_TRUE(record.Initialize());
    user.Initialize();
    EXPECT_TRUE(box.Build()) << _prefix << box.GetLastError();
    EXPECT_TRUE(record.Build()) << _prefix << record.GetLastError();
    EXPECT_TRUE(user.Build()) << _prefix << user.GetLastError();
    EXPECT_FALSE(log.Contains("damaged")) << _prefix << log.text();
    if (box.DataList.size() != 1 || record.DataList.size() != 1) {
      ADD_FAILURE() << _prefix << "records missing";
      return 0;
    }
    const uint32_t n = box.DataList.front().level;
    EXPECT_EQ(box.DataList.front().exp, n * 7) << _prefix;
    EXPECT_EQ(user.Data.coinNum, n) << _prefix << "box of operation " << n << ", player record of " << user.Data.coinNum;
    EXPECT_EQ(user.Data.nutsNum, n * 3) << _prefix;
    // The species record changes in the even operations only: it holds the last even one.
    EXPECT_EQ(record.DataList.front().getCount, n - n % 2)
        << _prefix << "box of operation " << n << ", species record of " << record.DataList.front().getCount;
    return n;
  }

  testing_support::TempDir save;
};

TEST_F(OperationKillTest, KilledAtEachStepOfEachFileTheOperationLandsWholeOrNotAtAll) {
  const ChildRun first = RunDriver({"--operations", NAPPET_BUILD_DATA_DIR, save.path(), "2"}, std::chrono::microseconds(-1));
  ASSERT_TRUE(WIFEXITED(first.status) && WEXITSTATUS(first.status) == 0) << first.errors;
  uint32_t done = ExpectOneOperation("first start: ");
  ASSERT_EQ(done, 2u);
  struct Case {
    const char* file;
    const char* step;
    bool isCommitted;  // past the commit point: the start finishes the operation
  };
  const Case cases[] = {
      {"journal", "temporary", false}, {"journal", "replaced", true}, {"box", "temporary", true}, {"box", "backup", true},
      {"box", "replaced", true},       {"record", "temporary", true}, {"record", "backup", true}, {"record", "replaced", true},
      {"user", "temporary", true},     {"user", "backup", true},      {"user", "replaced", true}, {"journal", "removed", true},
  };
  for (const Case& c : cases) {
    // The first and the second write of that file from here: one sleep and one evolution each
    // (the species record is written by evolutions only).
    for (const char* nth : {"1", "2"}) {
      const std::string prefix = std::string("killed at the ") + c.step + " step of write " + nth + " of the " + c.file + ": ";
      const ChildRun run = RunDriver({"--operations", NAPPET_BUILD_DATA_DIR, save.path(), "0", c.step, c.file, nth},
                                     std::chrono::microseconds(-1));
      ASSERT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL) << prefix << run.errors;
      const uint32_t begun = run.lastReported.at("op-begin");
      const uint32_t n = ExpectOneOperation(prefix);
      EXPECT_EQ(n, c.isCommitted ? begun : begun - 1) << prefix;
      done = n;
    }
  }
}

TEST_F(OperationKillTest, KilledAtRandomMomentsEveryStartFindsOneWholeOperation) {
  const unsigned seed = std::random_device{}();
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delay(0, 20000);
  const ChildRun first = RunDriver({"--operations", NAPPET_BUILD_DATA_DIR, save.path(), "2"}, std::chrono::microseconds(-1));
  ASSERT_TRUE(WIFEXITED(first.status) && WEXITSTATUS(first.status) == 0) << first.errors;
  uint32_t done = ExpectOneOperation("first start: ");
  for (int kill = 1; kill <= 100; ++kill) {
    const std::string prefix = "kill " + std::to_string(kill) + " (seed " + std::to_string(seed) + "): ";
    const ChildRun run = RunDriver({"--operations", NAPPET_BUILD_DATA_DIR, save.path()}, std::chrono::microseconds(delay(rng)));
    ASSERT_TRUE(WIFSIGNALED(run.status)) << prefix << "the driver failed: " << run.errors;
    const uint32_t n = ExpectOneOperation(prefix);
    const auto reported = run.lastReported.find("op");
    const auto begun = run.lastReported.find("op-begin");
    // The last operation reported done or the one begun after it; nothing older.
    if (reported != run.lastReported.end()) {
      EXPECT_GE(n, reported->second) << prefix;
    }
    if (begun != run.lastReported.end()) {
      EXPECT_LE(n, begun->second) << prefix;
    }
    EXPECT_GE(n, done) << prefix << "an operation was undone";
    done = n;
  }
}
