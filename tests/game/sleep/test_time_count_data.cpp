// The running time totals: restored from the preferences store, counted each frame, written back.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "game/sleep/time_count_data.h"
#include "support/test_world.h"

using game::TimeCountData;
using testing_support::TempDir;

namespace {

// Each test derives its clock start from this moment, so the tick values it compares do not depend
// on when or where it runs.
constexpr const char* kStart = "2026-01-05T10:00:00";

// One run of the app over a save folder that outlives it, so a second run finds the first's store.
class AppRun {
 public:
  // With the virtual clock, time moves by the frame steps passed to Frames. Eight frames of 0.25 s
  // put the clock 2 s past _clockStart, which the restart test counts on when it computes the
  // second run's start.
  AppRun(const TempDir& _data, const TempDir& _save, int64_t _clockStart) {
    engine::EngineOptions o;
    o.folders = {.readOnly = _data.path(), .writable = _save.path()};
    o.virtualClock = true;
    o.clockStart = _clockStart;
    o.logFile.clear();
    m_engine = std::make_unique<engine::Engine>(o);
    std::string error;
    EXPECT_TRUE(m_engine->Initialize(&error)) << error;
  }
  // Shutdown flushes the preferences to the save folder, so the end of an AppRun's scope stands
  // for quitting the app.
  ~AppRun() { m_engine->Shutdown(); }
  AppRun(const AppRun&) = delete;
  AppRun& operator=(const AppRun&) = delete;

  // The component restores its totals while it is being added, with no frame needed. A test that
  // plants stored values has to set them before calling this.
  TimeCountData* Create() { return m_engine->world().CreateObject("MainGame")->AddComponent<TimeCountData>(); }
  void Frames(int _count, float _deltaTime) {
    for (int i = 0; i < _count; ++i) m_engine->RunFrame(_deltaTime);
  }
  engine::Engine& engine() { return *m_engine; }
  engine::Preferences& prefs() { return m_engine->prefs(); }

 private:
  std::unique_ptr<engine::Engine> m_engine;
};

class TimeCountDataTest : public ::testing::Test {
 protected:
  TimeCountDataTest() { data.Write("scenes/World.json", R"({"objects": []})"); }
  static int64_t At(const char* _when) { return *engine::WallClock::ParseLocal(_when); }

  TempDir data;
  TempDir save;
};

}  // namespace

TEST_F(TimeCountDataTest, FirstRunStartsFromNothingAndWritesEveryKeyEachFrame) {
  AppRun run(data, save, At(kStart));
  TimeCountData* t = run.Create();
  EXPECT_EQ(t->TotalTime(), 0.0f);
  EXPECT_EQ(t->TotalPlayTime(), 0.0f);
  EXPECT_EQ(t->TimeLimit(), 0.0f);
  EXPECT_EQ(t->DeltaTime(), 0);
  EXPECT_FALSE(t->IsEnablePlayTimeCount());

  // Steps of 0.25 s are exact in binary, so four of them add up to exactly 1.0 and the totals can
  // be compared with EXPECT_EQ.
  run.Frames(4, 0.25f);
  EXPECT_EQ(t->TotalTime(), 1.0f);
  EXPECT_EQ(t->TotalPlayTime(), 0.0f) << "play time counts only while enabled";
  EXPECT_EQ(run.prefs().GetString("lastTick"), std::to_string(run.engine().clock().NowTicks()));
  // The default of -1 tells a missing key from a stored 0, which matters for the two keys below
  // whose right value is 0.
  EXPECT_EQ(run.prefs().GetFloat("totalTime", -1.0f), 1.0f);
  EXPECT_EQ(run.prefs().GetFloat("totalPlayTime", -1.0f), 0.0f);
  EXPECT_EQ(run.prefs().GetFloat("playTimeLimit", -1.0f), 0.0f);
  EXPECT_EQ(run.prefs().writeCount(), 0) << "the store reaches its file on its own rhythm, not each frame";
}

TEST_F(TimeCountDataTest, PlayTimeCountsOnlyWhileEnabledAndEndingClearsIt) {
  AppRun run(data, save, At(kStart));
  TimeCountData* t = run.Create();
  t->SetTimeLimit(100.0f);
  t->CountBegin();
  run.Frames(8, 0.25f);
  EXPECT_EQ(t->TotalPlayTime(), 2.0f);
  EXPECT_EQ(t->CurrentTimeCount(), 98.0f);
  // Ending clears the play time and the limit, but not the total: 8 frames before and 4 after, at
  // 0.25 s each, give 3 s.
  t->CountEnd();
  run.Frames(4, 0.25f);
  EXPECT_EQ(t->TotalPlayTime(), 0.0f);
  EXPECT_EQ(t->TimeLimit(), 0.0f);
  EXPECT_EQ(t->TotalTime(), 3.0f) << "the total keeps counting";
  t->Reset();
  EXPECT_EQ(t->TotalTime(), 0.0f);
  EXPECT_EQ(t->TotalPlayTime(), 0.0f);
}

TEST_F(TimeCountDataTest, ARestartRestoresTheTotalsAndAddsTheClosedTimeToTheTotalOnly) {
  const int64_t start = At(kStart);
  {
    AppRun first(data, save, start);
    TimeCountData* t = first.Create();
    t->SetTimeLimit(100.0f);
    t->CountBegin();
    first.Frames(8, 0.25f);
  }  // quit: the store is flushed
  // Two seconds ran, then the app stayed closed for an hour and a half-second.
  AppRun second(data, save,
                start + 2 * engine::TICKS_PER_SECOND + 3600 * engine::TICKS_PER_SECOND + engine::TICKS_PER_SECOND / 2);
  // The first run stored its last tick at start + 2 s and this clock begins at start + 3602.5 s.
  // The gap of 3600.5 s is cut to 3600, and is added to the total but not to the play time.
  TimeCountData* t = second.Create();
  EXPECT_EQ(t->DeltaTime(), 3600) << "whole seconds";
  EXPECT_EQ(t->TotalTime(), 2.0f + 3600.0f);
  EXPECT_EQ(t->TotalPlayTime(), 2.0f);
  EXPECT_EQ(t->TimeLimit(), 100.0f);
  EXPECT_TRUE(t->IsEnablePlayTimeCount()) << "a stored limit turns play-time counting on";
  // CountBegin is not called in this run. The 2 s restored and 4 x 0.25 s make 3 s of play time,
  // which leaves 97 of the limit of 100.
  second.Frames(4, 0.25f);
  EXPECT_EQ(t->TotalPlayTime(), 3.0f);
  EXPECT_EQ(t->CurrentTimeCount(), 97.0f);
}

TEST_F(TimeCountDataTest, AStoredTickThatIsNoTickCountIsTakenAsAbsent) {
  const int64_t now = At(kStart);
  struct Case {
    std::string lastTick;
    int32_t deltaTime;
    bool warned;
  };
  // An empty string counts as no stored value and gives no warning, while text that is not wholly
  // a tick count in range is warned about. Both leave the closed time at 0.
  const Case cases[] = {
      {std::to_string(now - 90 * engine::TICKS_PER_SECOND), 90, false},
      {"", 0, false},
      {"soon", 0, true},
      {"12x", 0, true},
      {" 123", 0, true},
      {"1.5e10", 0, true},
      {"-5", 0, true},
      {"99999999999999999999999", 0, true},                                      // beyond 64 bits
      {std::to_string(engine::WallClock::FromLocal({.year = 10000})), 0, true},  // past the last tick of year 9999
      {"0", std::numeric_limits<int32_t>::max(), false},                         // year 1: as many seconds as fit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("lastTick \"" + c.lastTick + "\"");
    // A folder of its own keeps the values that one case stores from reaching the next.
    TempDir caseSave;
    AppRun run(data, caseSave, now);
    run.prefs().SetString("lastTick", c.lastTick);
    run.prefs().SetFloat("totalTime", 500.0f);
    engine::ScopedLogCapture log;
    TimeCountData* t = run.Create();
    EXPECT_EQ(t->DeltaTime(), c.deltaTime);
    // A rejected tick does not cost the stored total: it stays at 500, while the valid case gives
    // 500 + 90 = 590. For the largest count the sum is rounded, as floats of that size are 256
    // apart, so the expected value is formed by the same float addition.
    EXPECT_EQ(t->TotalTime(), 500.0f + static_cast<float>(c.deltaTime));
    EXPECT_EQ(log.Contains("[TimeCountData] the stored \"lastTick\" is not a tick count"), c.warned) << log.text();
    run.Frames(1, 0.5f);
    EXPECT_EQ(run.prefs().GetString("lastTick"), std::to_string(run.engine().clock().NowTicks())) << "replaced by a good one";
  }
}

TEST_F(TimeCountDataTest, AClockSetBackSinceTheLastRunCountsNoClosedTime) {
  const int64_t now = At(kStart);
  AppRun run(data, save, now);
  // The stored tick lies an hour ahead of the clock. The difference of -3600 s is reported and
  // counted as 0, so the total never shrinks.
  run.prefs().SetString("lastTick", std::to_string(now + 3600 * engine::TICKS_PER_SECOND));
  run.prefs().SetFloat("totalTime", 500.0f);
  engine::ScopedLogCapture log;
  TimeCountData* t = run.Create();
  EXPECT_EQ(t->DeltaTime(), 0);
  EXPECT_EQ(t->TotalTime(), 500.0f);
  EXPECT_TRUE(log.Contains("[TimeCountData] the clock is 3600 s behind the last run")) << log.text();
}
