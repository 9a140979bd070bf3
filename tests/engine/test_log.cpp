/*
 * Tests where the log's file is put, how its lines are stamped and how its size is kept in bounds,
 * and last a notices object that logs its refusal once. The first three tests start an engine over
 * temporary folders and log through static calls; the fourth opens and closes the file itself,
 * with no engine. The file is read back once the engine has left its scope or CloseFile has run.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/notices.h"
#include "support/test_world.h"

TEST(Log, LinesGoToTheLogFileInTheSaveFolder) {
  testing_support::TempDir data;
  testing_support::TempDir save;
  data.Write("scenes/World.json", R"({"objects": []})");
  {
    engine::EngineOptions o;
    o.folders = {data.path(), save.path()};
    o.virtualClock = true;
    // The engine sits in an inner block so that it is gone before the file is read; the folders
    // are declared outside and outlast it.
    engine::Engine e(o);
    std::string error;
    ASSERT_TRUE(e.Initialize(&error)) << error;
    engine::ScopedLogCapture quiet;  // keeps the test's own output clean; the file still gets it
    engine::Log::Warning("the {} is {}", "tea", "cold");
    engine::Log::Error("a plain error");
  }
  const std::string text = save.Read("nappet.log");
  EXPECT_NE(text.find("warning: the tea is cold"), std::string::npos) << text;
  EXPECT_NE(text.find("error: a plain error"), std::string::npos) << text;
}

TEST(Log, AnAbsoluteLogFileGetsItsFolderMadeOnDemand) {
  testing_support::TempDir data;
  testing_support::TempDir save;
  testing_support::TempDir state;
  data.Write("scenes/World.json", R"({"objects": []})");
  // The test makes neither deep nor nappet, so both levels have to be created before the file can
  // be opened.
  const std::string logFile = state.path() + "/deep/nappet/nappet.log";
  {
    engine::EngineOptions o;
    o.folders = {data.path(), save.path()};
    o.virtualClock = true;
    o.logFile = logFile;
    engine::Engine e(o);
    std::string error;
    ASSERT_TRUE(e.Initialize(&error)) << error;
    engine::ScopedLogCapture quiet;
    engine::Log::Warning("kept apart from the saves");
  }
  EXPECT_NE(state.Read("deep/nappet/nappet.log").find("warning: kept apart from the saves"), std::string::npos);
  EXPECT_FALSE(save.Exists("nappet.log"));
}

TEST(Log, EachFileLineBeginsWithTheEngineClocksLocalTime) {
  testing_support::TempDir data;
  testing_support::TempDir save;
  data.Write("scenes/World.json", R"({"objects": []})");
  {
    engine::EngineOptions o;
    o.folders = {data.path(), save.path()};
    o.virtualClock = true;
    o.clockStart = engine::WallClock::ParseLocal("2026-01-05T10:00:00");
    engine::Engine e(o);
    std::string error;
    ASSERT_TRUE(e.Initialize(&error)) << error;
    engine::ScopedLogCapture quiet;
    engine::Log::Info("first");
    // 10:00:00 plus 90.25 seconds is 10:01:30.250, the stamp expected on the second line.
    e.clock().Move(90.25);
    engine::Log::Warning("second");
  }
  const std::string text = save.Read("nappet.log");
  EXPECT_NE(text.find("2026-01-05 10:00:00.000 info: first\n"), std::string::npos) << text;
  EXPECT_NE(text.find("2026-01-05 10:01:30.250 warning: second\n"), std::string::npos) << text;
}

// The file keeps to its limit with one previous file beside it, also across runs that append.
TEST(Log, TheFileIsSetAsideAtItsLimitWithOnePreviousFile) {
  testing_support::TempDir save;
  const std::string path = save.path() + "/nappet.log";
  constexpr uint64_t LIMIT = 4096;
  engine::ScopedLogCapture quiet;
  const auto lineOf = [](int _i) { return fmt::format("line {:05d} {}", _i, std::string(60, 'x')); };
  ASSERT_TRUE(engine::Log::OpenFile(path, LIMIT));
  // Each text is 71 characters (11 with the number, 60 of filler), so 1000 lines make over 71,000
  // bytes, far more than two files of 4096 can hold.
  for (int i = 0; i < 1000; ++i) engine::Log::Info("{}", lineOf(i));
  engine::Log::CloseFile();
  const std::string current = save.Read("nappet.log");
  const std::string previous = save.Read("nappet.log.1");
  EXPECT_LE(current.size(), LIMIT);
  EXPECT_LE(previous.size(), LIMIT);
  EXPECT_GT(previous.size(), LIMIT / 2) << "the previous file is the full one set aside";
  EXPECT_NE(current.find(lineOf(999)), std::string::npos) << "the newest line is in the current file";
  EXPECT_EQ(current.find(lineOf(0)), std::string::npos) << "the oldest lines are gone";
  EXPECT_FALSE(save.Exists("nappet.log.2"));
  // A line never splits across the two files.
  EXPECT_EQ(current.back(), '\n');
  EXPECT_EQ(previous.back(), '\n');

  // A later run opening a file already at its limit starts a new one at once.
  ASSERT_TRUE(engine::Log::OpenFile(path, current.size()));
  // The limit just given equals the current file's size, so this line no longer fits. The old file
  // becomes nappet.log.1, in place of the one the loop left there, and the line starts a new file.
  engine::Log::Info("next run");
  engine::Log::CloseFile();
  EXPECT_EQ(save.Read("nappet.log.1"), current);
  const std::string fresh = save.Read("nappet.log");
  EXPECT_NE(fresh.find("info: next run\n"), std::string::npos) << fresh;
  EXPECT_LT(fresh.size(), 100u);
}

TEST(Log, APlatformWithoutNoticesSaysSoOnceAndShowsNone) {
  const auto notices = engine::MakeQuietNotices("no service here");
  engine::ScopedLogCapture log;
  EXPECT_TRUE(notices->InFront());
  EXPECT_FALSE(notices->ShowNotice("Rested!", "first"));
  EXPECT_FALSE(notices->ShowNotice("Rested!", "second"));
  const std::string& text = log.text();
  const auto first = text.find("no notice shown: no service here");
  ASSERT_NE(first, std::string::npos) << text;
  // The search starts one past the first hit, so a second message would be found. The assertion
  // above has to stop the test on a miss, because npos + 1 wraps to 0.
  EXPECT_EQ(text.find("no notice shown", first + 1), std::string::npos) << text;
}
