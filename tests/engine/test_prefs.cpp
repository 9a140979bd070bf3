#include <gtest/gtest.h>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "support/test_world.h"

using engine::Preferences;
using testing_support::TempDir;

TEST(Prefs, KeepsValuesInMemoryAndFlushesOnlyWhenDue) {
  TempDir dir;
  const std::string path = dir.path() + "/prefs.json";
  Preferences p;
  p.Load(path);
  p.SetString("lastTick", "638000000000000000");
  p.SetFloat("totalTime", 12.5f);
  p.SetInt("count", 3);
  EXPECT_FALSE(engine::FileExists(path));  // no write per change
  for (int i = 0; i < 60; ++i) p.Tick(1.0f / 60.0f);
  EXPECT_FALSE(engine::FileExists(path));
  for (int i = 0; i < 4 * 60 + 1; ++i) p.Tick(1.0f / 60.0f);
  EXPECT_TRUE(engine::FileExists(path));
  EXPECT_EQ(p.writeCount(), 1);
  for (int i = 0; i < 600; ++i) p.Tick(1.0f / 60.0f);
  EXPECT_EQ(p.writeCount(), 1);  // nothing changed since

  Preferences q;
  q.Load(path);
  EXPECT_EQ(q.GetString("lastTick"), "638000000000000000");
  EXPECT_FLOAT_EQ(q.GetFloat("totalTime"), 12.5f);
  EXPECT_EQ(q.GetInt("count"), 3);
  EXPECT_EQ(q.GetFloat("lastTick", -1.0f), -1.0f);  // a text is not a float
  EXPECT_EQ(q.GetString("missing", "dflt"), "dflt");
  q.DeleteKey("count");
  EXPECT_FALSE(q.HasKey("count"));
}

TEST(Prefs, DamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
  TempDir dir;
  dir.Write("prefs.json", "{\"lastTick\": {\"s\": 12");
  Preferences p;
  engine::ScopedLogCapture capture;
  p.Load(dir.path() + "/prefs.json");
  EXPECT_FALSE(p.HasKey("lastTick"));
  EXPECT_TRUE(dir.Exists("prefs.json.damaged"));
  EXPECT_TRUE(capture.Contains("damaged"));
}

TEST(Prefs, FailedWriteKeepsValuesAndTriesAgain) {
  TempDir dir;
  Preferences p;
  p.Load(dir.path() + "/prefs.json");
  p.SetInt("a", 1);
  engine::GetFileFaults().failWrites = true;
  {
    engine::ScopedLogCapture capture;
    EXPECT_FALSE(p.Save());
    EXPECT_TRUE(capture.Contains("could not be saved"));
  }
  engine::GetFileFaults().failWrites = false;
  EXPECT_TRUE(p.dirty());
  EXPECT_TRUE(p.Save());
  EXPECT_FALSE(p.dirty());
  EXPECT_EQ(p.GetInt("a"), 1);
}
