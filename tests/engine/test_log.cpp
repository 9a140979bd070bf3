#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/log.h"
#include "support/test_world.h"

TEST(Log, LinesGoToTheLogFileInTheSaveFolder) {
  testing_support::TempDir data;
  testing_support::TempDir save;
  data.Write("scenes/World.json", R"({"objects": []})");
  {
    engine::EngineOptions o;
    o.folders = {data.path(), save.path()};
    o.virtualClock = true;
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
