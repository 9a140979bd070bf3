/*
 * Tests a store of named values that is kept in memory and written to a JSON file. Each test loads
 * it from a path in its own temporary folder and sets values, then lets Tick or Save write them.
 * Tick goes by the seconds it is given and by flush requests, while Save tries at once and returns
 * whether it worked. Failing disks are played by a switch behind GetFileFaults, which outlasts the
 * test's own objects and so has to be turned off again.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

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
  // This makes 58 seconds, short of the minute. The next loop adds two seconds and one frame more,
  // since 1/60 is not exact in a float and the sum may fall just under 60.
  for (int i = 0; i < 58 * 60; ++i) p.Tick(1.0f / 60.0f);  // frames of wall-clock time
  EXPECT_FALSE(engine::FileExists(path));
  for (int i = 0; i < 2 * 60 + 1; ++i) p.Tick(1.0f / 60.0f);
  EXPECT_TRUE(engine::FileExists(path));  // a minute
  EXPECT_EQ(p.writeCount(), 1);
  for (int i = 0; i < 3600; ++i) p.Tick(1.0f / 60.0f);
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

// A value written every frame (the play-time totals) costs one write a minute, plus one at each
// moment asked for; a virtual clock (ticks of no wall-clock time) writes only when asked.
TEST(Prefs, ValuesWrittenEveryFrameFlushOnceAMinuteAndWhenAsked) {
  struct Case {
    const char* what;
    float wallSecondsPerFrame;
    int frames;
    int flushRequestEvery;  // 0: never
    int writes;
  };
  // 1200 frames of 0.5 s are 600 s, so 10 writes. A request every 30 frames gives 1200 / 30 = 40;
  // the minute marks (frame 120, 240 and so on) fall on request frames and add none. With frames
  // of 0 s no minute passes, and the last case asks once, at frame 107,999 of 108,000.
  const Case cases[] = {
      {"ten real minutes", 0.5f, 10 * 60 * 2, 0, 10},
      {"ten real minutes with a request every 15 s", 0.5f, 10 * 60 * 2, 30, 40},
      {"thirty virtual minutes", 0.0f, 30 * 60 * 60, 0, 0},
      {"thirty virtual minutes and a request at the rest's end", 0.0f, 30 * 60 * 60, 30 * 60 * 60 - 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Preferences p;
    p.Load(dir.path() + "/prefs.json");
    // Counted from 1, as 0 is a multiple of every interval and would request a flush in the first
    // frame.
    for (int i = 1; i <= c.frames; ++i) {
      p.SetFloat("totalTime", static_cast<float>(i));
      if (c.flushRequestEvery && i % c.flushRequestEvery == 0) p.RequestFlush();
      p.Tick(c.wallSecondsPerFrame);
    }
    EXPECT_EQ(p.writeCount(), c.writes);
  }
}

TEST(Prefs, ARequestWithNothingChangedWritesNothing) {
  TempDir dir;
  Preferences p;
  p.Load(dir.path() + "/prefs.json");
  p.RequestFlush();
  // Zero seconds bring the minute no nearer, so only a request can make this Tick write.
  p.Tick(0.0f);
  EXPECT_FALSE(engine::FileExists(dir.path() + "/prefs.json"));
  p.SetInt("a", 1);
  p.Tick(0.0f);
  EXPECT_EQ(p.writeCount(), 0);  // the request was used up
  p.RequestFlush();
  p.Tick(0.0f);
  EXPECT_EQ(p.writeCount(), 1);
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
  // The checks made while the switch is on are EXPECTs, which do not leave the test, so this line
  // is reached even if they fail and later tests can write.
  engine::GetFileFaults().failWrites = false;
  EXPECT_TRUE(p.dirty());
  EXPECT_TRUE(p.Save());
  EXPECT_FALSE(p.dirty());
  EXPECT_EQ(p.GetInt("a"), 1);
}

namespace {

// Moves on by one character after each hit, so overlapping matches count too: "aa" is found twice
// in "aaa".
size_t Occurrences(const std::string& _text, const std::string& _what) {
  size_t n = 0;
  for (size_t at = _text.find(_what); at != std::string::npos; at = _text.find(_what, at + 1)) ++n;
  return n;
}

}  // namespace

// A disk that keeps refusing (full, read-only) is told once per episode, not at every flush.
TEST(Prefs, AFailingDiskIsLoggedOncePerEpisode) {
  TempDir dir;
  Preferences p;
  p.Load(dir.path() + "/prefs.json");
  engine::ScopedLogCapture capture;
  engine::GetFileFaults().failWrites = true;
  for (int i = 0; i < 5; ++i) {
    p.SetInt("a", i);
    EXPECT_FALSE(p.Save());
  }
  EXPECT_EQ(Occurrences(capture.text(), "could not be saved"), 1u) << capture.text();
  engine::GetFileFaults().failWrites = false;
  EXPECT_TRUE(p.Save());
  EXPECT_TRUE(capture.Contains("preferences saved again")) << capture.text();
  // A new episode is told again.
  engine::GetFileFaults().failWrites = true;
  // The save that worked left nothing to write, so a new value is set before the disk fails again.
  p.SetInt("a", 9);
  EXPECT_FALSE(p.Save());
  engine::GetFileFaults().failWrites = false;
  EXPECT_EQ(Occurrences(capture.text(), "could not be saved"), 2u) << capture.text();
}

// What the reader would refuse is never written: a value that is not finite keeps the old one.
TEST(Prefs, AValueThatIsNotFiniteIsRefusedAndTheFileStaysReadable) {
  TempDir dir;
  {
    Preferences p;
    p.Load(dir.path() + "/prefs.json");
    p.SetFloat("volume", 0.5f);
    engine::ScopedLogCapture capture;
    p.SetFloat("volume", std::numeric_limits<float>::infinity());
    p.SetFloat("other", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(capture.Contains("\"volume\" cannot be infinite")) << capture.text();
    EXPECT_FLOAT_EQ(p.GetFloat("volume"), 0.5f);
    EXPECT_FALSE(p.HasKey("other"));
    // An ASSERT, because without a written file the second half would have nothing to read back.
    ASSERT_TRUE(p.Save());
  }
  Preferences again;
  engine::ScopedLogCapture capture;
  again.Load(dir.path() + "/prefs.json");
  EXPECT_FALSE(capture.Contains("damaged")) << capture.text();
  EXPECT_FLOAT_EQ(again.GetFloat("volume"), 0.5f);
}
