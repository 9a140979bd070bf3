// The sleep: its end by count-down, waking early, and how absences from the app count.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/automation.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/notices.h"
#include "game/core/debug_utility.h"
#include "game/game_module.h"
#include "game/save/game_data_utility.h"
#include "game/sleep/sleep_manager.h"
#include "game/sleep/time_counter.h"
#include "support/test_world.h"

using game::SleepManager;
using game::TimeCounter;
using testing_support::TestEngine;

namespace {

// As the home scene has them: the counter below the root that carries the manager, so the
// manager's Update runs before the counter's.
const char* kHomeLike = R"({"objects": [
  {"name": "MainGame", "components": [{"type": "SleepManager"}], "children": [
    {"name": "TimerUI", "children": [{"name": "Timer", "components": [{"type": "TimeCounter"}]}]}
  ]}
]})";
// The other order: the counter's Update first.
const char* kTimerFirst = R"({"objects": [
  {"name": "Timer", "components": [{"type": "TimeCounter"}]},
  {"name": "MainGame", "components": [{"type": "SleepManager"}]}
]})";

// A small world with just the sleep manager and its counter, ready for a sleep to begin.
class Home {
 public:
  // The layout decides which component updates first. The constructor uses EXPECT because the
  // ASSERT macros return from the function, which a constructor does not allow.
  explicit Home(const char* _layout = kHomeLike)
      : te(testing_support::Files{{"scenes/World.json", _layout}},
           [](engine::Engine& _e) { game::RegisterGameComponents(_e.registry()); }) {
    EXPECT_TRUE(te.initialized()) << te.initError();
    // Both pointers belong to the world inside te and are good as long as this object lives.
    sleep = te.world().Find("MainGame")->GetComponent<SleepManager>();
    counter = te.world().Find("Timer")->GetComponent<TimeCounter>();
    te.Frames(1);  // the manager finds the counter
  }

  // The time is chosen first, as BeginSleep starts the counter with the limit it finds there.
  void Begin(float _seconds) {
    counter->SetTimeLimit(_seconds);
    sleep->BeginSleep();
  }
  // The app goes to the background, the wall clock moves, the app comes back.
  void Away(bool _userLeave, double _seconds) {
    // No frame runs between pause and resume, so the time away reaches the counter through the
    // clock alone and not through frame times.
    te.engine().Pause(_userLeave);
    te.engine().clock().Move(_seconds);
    te.engine().Resume();
  }

  TestEngine te;
  SleepManager* sleep = nullptr;
  TimeCounter* counter = nullptr;
};

}  // namespace

TEST(SleepManager, OnlyTheFirstFrameFindsTheCounterAndNothingStartsBefore) {
  // The engine is built by hand because Home already runs the frame that finds the counter.
  TestEngine te(testing_support::Files{{"scenes/World.json", kHomeLike}},
                [](engine::Engine& _e) { game::RegisterGameComponents(_e.registry()); });
  ASSERT_TRUE(te.initialized()) << te.initError();
  auto* sleep = te.world().Find("MainGame")->GetComponent<SleepManager>();
  auto* counter = te.world().Find("Timer")->GetComponent<TimeCounter>();
  counter->SetTimeLimit(60.0f);
  {
    engine::ScopedLogCapture log;
    // Without a counter the call logs a failed assertion and starts nothing, so the manager can
    // still begin normally after its first frame.
    sleep->BeginSleep();
    EXPECT_TRUE(log.Contains("assertion failed: [SleepManager] BeginSleep")) << log.text();
  }
  EXPECT_FALSE(sleep->IsSleeping());
  EXPECT_FALSE(counter->IsEnableTimeCount());
  EXPECT_EQ(sleep->GetUnixTimeLimit(), 0u) << "no counter known yet";

  te.Frames(1);
  EXPECT_EQ(sleep->GetTimeCounter(), counter);
  EXPECT_EQ(sleep->GetUnixTimeLimit(), 60u);
  EXPECT_EQ(sleep->GetUnixSettingTime(), 60u);
  sleep->BeginSleep();
  EXPECT_TRUE(sleep->IsSleeping());
  EXPECT_TRUE(counter->IsEnableTimeCount());
}

TEST(SleepManager, SucceedsInTheFrameTheFrameTimesReachTheChosenTime) {
  struct Case {
    const char* layout;
    float deltaTime;
    int frames;  // to reach 60 s
  };
  // 60 s at 0.5 s a frame is 120 frames, and at 1/64 s it is 60 * 64 = 3840. Both steps are exact
  // in binary, so the sums carry no rounding and the frame count can be checked exactly. Each step
  // runs in both layouts, as the update order must not shift the success by a frame.
  const Case cases[] = {
      {kHomeLike, 0.5f, 120}, {kHomeLike, 1.0f / 64, 3840}, {kTimerFirst, 0.5f, 120}, {kTimerFirst, 1.0f / 64, 3840}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.layout == kHomeLike ? "timer below the manager" : "timer first") << ", dt "
                                    << c.deltaTime);
    Home h(c.layout);
    h.Begin(60.0f);
    // Stops one frame short of the end, where some time must still be left.
    h.te.Frames(c.frames - 1, c.deltaTime);
    EXPECT_TRUE(h.sleep->IsSleeping());
    EXPECT_FALSE(h.sleep->IsSleepSuccess());
    EXPECT_GT(h.counter->GetTimeLimit(), 0.0f);
    h.te.Frames(1, c.deltaTime);
    EXPECT_FALSE(h.sleep->IsSleeping());
    EXPECT_TRUE(h.sleep->IsSleepSuccess());
    EXPECT_EQ(h.sleep->GetUnixTimeLimit(), 0u);
    EXPECT_EQ(h.sleep->GetUnixSettingTime(), 60u) << "the reward reads the chosen time";
  }
}

TEST(SleepManager, UnderASecondLeftReadsZeroWhileTheSleepRuns) {
  Home h;
  // 20 frames of 0.5 s take 10 s and leave 0.7 s. The unix value drops the fraction and reads 0,
  // so a reader must not take that 0 for the end of the sleep.
  h.Begin(10.7f);
  h.te.Frames(20, 0.5f);
  EXPECT_NEAR(h.counter->GetTimeLimit(), 0.7f, 1e-5f);
  EXPECT_EQ(h.sleep->GetUnixTimeLimit(), 0u);
  EXPECT_TRUE(h.sleep->IsSleeping());
  EXPECT_FALSE(h.sleep->IsSleepSuccess());
}

// Each absence comes 10 s into a 60-s sleep, through the engine's own pause and resume.
TEST(SleepManager, AbsencesFromTheAppDuringASleep) {
  struct Case {
    const char* what;
    bool userLeave;
    double seconds;
    bool goesOn;      // still sleeping at the return
    float remaining;  // seconds left at the return
  };
  // An absence counts in whole seconds: 9.9 s takes off 9, so 50 becomes 41. A chosen leave of 10
  // s or more ends the sleep and keeps the 50. An interruption never ends it by itself: 30 s
  // leaves 20, and an hour stops at 0 and does not go negative. A clock that went back takes
  // nothing off.
  const Case cases[] = {
      {"a chosen leave just under the limit", true, 9.9, true, 41.0f},
      {"a chosen leave of exactly the limit", true, 10.0, false, 50.0f},
      {"a long chosen leave", true, 600.0, false, 50.0f},
      {"a short interruption", false, 9.9, true, 41.0f},
      {"a long interruption", false, 30.0, true, 20.0f},
      {"an interruption longer than the rest", false, 3600.0, true, 0.0f},
      {"a chosen leave while the clock went back", true, -30.0, true, 50.0f},
      {"an interruption while the clock went back", false, -3600.0, true, 50.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Home h;
    h.Begin(60.0f);
    h.te.Frames(20, 0.5f);
    ASSERT_EQ(h.counter->GetTimeLimit(), 50.0f);
    engine::ScopedLogCapture log;  // the clock that went back is reported
    h.Away(c.userLeave, c.seconds);
    EXPECT_EQ(h.sleep->IsSleeping(), c.goesOn);
    EXPECT_FALSE(h.sleep->IsSleepSuccess());
    EXPECT_EQ(h.counter->GetTimeLimit(), c.remaining);
    EXPECT_EQ(h.counter->IsEnableTimeCount(), c.goesOn);
    EXPECT_FALSE(h.te.engine().isUserLeave()) << "the return clears the leave";
    EXPECT_EQ(log.Contains("clock went back"), c.seconds < 0);

    h.te.Frames(1, 0.5f);
    // This holds for the interruption longer than the rest. The return sets the remaining time to
    // 0 but leaves the sleep running, and the next frame turns that into a success.
    const bool endsNow = c.goesOn && c.remaining == 0.0f;
    EXPECT_EQ(h.sleep->IsSleeping(), c.goesOn && !endsNow);
    EXPECT_EQ(h.sleep->IsSleepSuccess(), endsNow) << "a used-up rest succeeds one frame later";
  }
}

TEST(SleepManager, AnHourAwayDuringAHalfHourSleepSucceedsAFrameLater) {
  Home h;
  // 1800 s chosen and 3600 s away, so the rest is used up on return and the count stops at 0.
  h.Begin(30.0f * 60.0f);
  h.te.Frames(2);
  h.Away(/*_userLeave=*/false, 3600.0);
  EXPECT_EQ(h.sleep->GetUnixTimeLimit(), 0u);
  EXPECT_TRUE(h.sleep->IsSleeping());
  h.te.Frames(1);
  EXPECT_FALSE(h.sleep->IsSleeping());
  EXPECT_TRUE(h.sleep->IsSleepSuccess());
}

TEST(SleepManager, AChosenLeaveBeforeTheSleepDoesNotCount) {
  Home h;
  // With no sleep running the return leaves the user-leave flag set, so BeginSleep has to clear
  // it.
  h.Away(/*_userLeave=*/true, 5.0);
  ASSERT_TRUE(h.te.engine().isUserLeave()) << "nothing clears it while no sleep runs";
  h.Begin(60.0f);
  EXPECT_FALSE(h.te.engine().isUserLeave());
  // 15 s is over the 10 s limit of a chosen leave. Had the old flag survived, this interruption
  // would have ended the sleep, but it counts as slept: 60 - 15 = 45.
  h.Away(/*_userLeave=*/false, 15.0);  // without a leave of its own: counted as slept
  EXPECT_TRUE(h.sleep->IsSleeping());
  EXPECT_EQ(h.counter->GetTimeLimit(), 45.0f);
}

TEST(SleepManager, GoingAwayWhileNoSleepRunsChangesNothing) {
  for (const bool userLeave : {true, false}) {
    SCOPED_TRACE(userLeave ? "chosen leave" : "interruption");
    Home h;
    // A limit is chosen but BeginSleep is never called, so the hour away has a time it could
    // wrongly reduce.
    h.counter->SetTimeLimit(60.0f);
    h.Away(userLeave, 3600.0);
    h.te.Frames(1);
    EXPECT_FALSE(h.sleep->IsSleeping());
    EXPECT_FALSE(h.sleep->IsSleepSuccess());
    EXPECT_EQ(h.counter->GetTimeLimit(), 60.0f);
    EXPECT_FALSE(h.counter->IsEnableTimeCount());
    EXPECT_EQ(h.te.engine().isUserLeave(), userLeave) << "left for the next sleep to clear";
  }
}

TEST(SleepManager, TheOutcomeStaysUntilTheNextSleepBegins) {
  Home h;
  // Two frames of 0.5 s use up the one second, which gives the success that has to last.
  h.Begin(1.0f);
  h.te.Frames(2, 0.5f);
  ASSERT_TRUE(h.sleep->IsSleepSuccess());
  h.te.Frames(10, 0.5f);
  h.Away(/*_userLeave=*/true, 60.0);
  EXPECT_TRUE(h.sleep->IsSleepSuccess()) << "kept through frames and absences";

  h.Begin(60.0f);
  // Beginning again clears the old success at once, before any frame runs.
  EXPECT_FALSE(h.sleep->IsSleepSuccess());
  h.te.Frames(4, 0.5f);
  h.sleep->EndSleep();  // the player confirmed waking
  EXPECT_FALSE(h.sleep->IsSleeping());
  EXPECT_FALSE(h.sleep->IsSleepSuccess());
  EXPECT_FALSE(h.counter->IsEnableTimeCount());
  EXPECT_EQ(h.counter->GetTimeLimit(), 58.0f) << "waking keeps the rest where it was";
  // 200 frames of 0.5 s are 100 s, more than the 58 s left, so a counter that was still running
  // would have reached its end by now.
  h.te.Frames(200, 0.5f);
  EXPECT_FALSE(h.sleep->IsSleepSuccess()) << "a stopped count-down is no success";
}

TEST(SleepManager, TheReturnWritesWhetherTheAbsenceWasChosen) {
  if (!game::DebugUtility::IsEnabled()) GTEST_SKIP() << "debug traces are compiled out of this build";
  Home h;
  h.Begin(600.0f);
  engine::ScopedLogCapture log;
  // One second stays under the leave limit, so the sleep goes on and the second absence is also
  // handled by a running sleep. The traced value is the opposite of the user's leave: True for an
  // interruption, False for a chosen leave.
  h.Away(/*_userLeave=*/false, 1.0);
  EXPECT_TRUE(log.Contains("[SleepManager] isExecSuspend:True")) << log.text();
  log.Clear();
  h.Away(/*_userLeave=*/true, 1.0);
  EXPECT_TRUE(log.Contains("[SleepManager] isExecSuspend:False")) << log.text();
}

namespace {

// Lets a script drive the test engine: each frame the runner asks for is one frame of the world.
// It keeps a reference, so the engine has to outlive it.
class Host final : public engine::ScriptHost {
 public:
  explicit Host(TestEngine& _te) : m_te(_te) {}
  void RunOneFrame() override { m_te.Frames(1); }
  [[nodiscard]] float FrameTime() const override { return 1.0f / 60.0f; }
  bool Screenshot(const std::string&, std::string*) override { return false; }

 private:
  TestEngine& m_te;
};

}  // namespace

TEST(SleepManager, TheScriptCommandsLeaveAndInterruptReachTheSleep) {
  Home h;
  h.Begin(120.0f);
  Host host(h.te);
  std::ostringstream out;
  std::ostringstream err;
  engine::ScriptRunner runner(h.te.engine(), host, out, err);
  // The two commands add up in one sleep. The interruption takes 30 s, and the leave of 9.9 s
  // counts as 9, which leaves 81 of the 120 s.
  ASSERT_EQ(runner.Run("sleep.txt", "interrupt 30\nleave 9.9\n"), 0) << err.str();
  EXPECT_TRUE(h.sleep->IsSleeping());
  EXPECT_EQ(h.counter->GetTimeLimit(), 120.0f - 30.0f - 9.0f);
  // 10 s is exactly the limit for a chosen leave, so this one ends the sleep without success.
  ASSERT_EQ(runner.Run("sleep.txt", "leave 10\n"), 0) << err.str();
  EXPECT_FALSE(h.sleep->IsSleeping());
  EXPECT_FALSE(h.sleep->IsSleepSuccess());
}

// A sleep of N minutes ends in the first frame whose counted frame times reach N minutes, at any
// length and frame rate: the count-down keeps no error that grows with the number of frames.
namespace {

// Records what the rest tells the platform about its end.
class RecordingNotices final : public engine::Notices {
 public:
  // The calls go to a list owned by the test, since the recorder itself is handed over to the
  // engine.
  explicit RecordingNotices(std::vector<std::string>& _calls) noexcept : m_calls(_calls) {}
  // Reporting the game as out of sight is what makes it show its own notice when the rest is done.
  [[nodiscard]] bool InFront() const override { return false; }
  bool ShowNotice(const std::string& _title, const std::string& /*_body*/) override {
    m_calls.push_back("show " + _title);
    return true;
  }
  void ExpectRestEnd(double _secondsFromNow, const std::string& _title, const std::string& _body) override {
    // The seconds are cut to a whole number so that the entry can be compared as text, as in
    // "expect 300 Rested!".
    m_calls.push_back("expect " + std::to_string(static_cast<int>(_secondsFromNow)) + " " + _title);
    // The body is kept apart from the call list, so the expected lists need not repeat the message
    // text.
    body = _body;
  }
  void CancelRestEnd() override { m_calls.push_back("cancel"); }
  std::string body;

 private:
  std::vector<std::string>& m_calls;
};

}  // namespace

TEST(SleepManager, TheRestTellsThePlatformWhenItEndsAndEveryEndTakesThatBack) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing and get their Home as
    // an argument.
    void (*end)(Home&);
    std::vector<std::string> calls;
  };
  // The lists are compared whole, so an extra, missing or misplaced call fails. In the first case
  // 600 frames of 0.5 s reach the 300 s, and the 601st is one to spare.
  const std::vector<Case> cases = {
      {"done, out of sight: the game's own notice, then the cancel",
       [](Home& _h) { _h.te.Frames(601, 0.5f); },
       {"expect 300 Rested!", "show Rested!", "cancel"}},
      {"woken", [](Home& _h) { _h.sleep->EndSleep(); }, {"expect 300 Rested!", "cancel"}},
      {"left for 10 s", [](Home& _h) { _h.Away(true, 10.0); }, {"expect 300 Rested!", "cancel"}},
      {"an absence that counts as slept moves nothing", [](Home& _h) { _h.Away(false, 60.0); }, {"expect 300 Rested!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Home h;
    std::vector<std::string> calls;
    auto notices = std::make_unique<RecordingNotices>(calls);
    // The reference is taken before the move. Moving the unique_ptr passes on ownership but leaves
    // the object where it is, so the reference stays good while the engine holds the recorder.
    RecordingNotices& recorder = *notices;
    h.te.engine().SetNotices(std::move(notices));
    // The recorder is in place before the sleep begins, because beginning is what announces the
    // expected end.
    h.Begin(300.0f);
    EXPECT_EQ(recorder.body, game::GameDataUtility::SearchText("main_rested_notice_msg"));
    c.end(h);
    EXPECT_EQ(calls, c.calls);
  }
}

TEST(TimeCounter, ACountDownEndsWithinOneFrameOfItsChosenTime) {
  struct Case {
    float minutes;
    double framesPerSecond;
    bool jitter;  // frame times alternate around the rate, as a real display's do
  };
  const Case cases[] = {
      {1.0f, 60.0, false},    {5.0f, 60.0, false},   {30.0f, 60.0, false}, {60.0f, 60.0, false}, {120.0f, 60.0, false},
      {120.0f, 144.0, false}, {120.0f, 30.0, false}, {120.0f, 60.0, true}, {45.0f, 59.94, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minutes << " min at " << c.framesPerSecond << " fps" << (c.jitter ? ", jitter" : ""));
    TimeCounter counter;
    counter.SetTimeLimit(c.minutes * 60.0f);
    counter.BeginCount();
    const double chosen = c.minutes * 60.0;
    double counted = 0.0;
    float lastFrame = 0.0f;
    long long frames = 0;
    // The frame limit stops a counter that never ends. The longest case needs about 120 * 60 * 144
    // = 1,036,800 frames, far below it.
    while (counter.IsEnableTimeCount() && frames < 100'000'000) {
      // One frame in three is short and two are long: (0.9 + 1.05 + 1.05) / 3 = 1, so the jitter
      // changes single frames but keeps the average rate.
      const double wobble = c.jitter ? ((frames % 3 == 0) ? 0.9 : 1.05) : 1.0;
      lastFrame = static_cast<float>(wobble / c.framesPerSecond);
      counter.Update(lastFrame);
      // Adds up the same float values the counter was given, in double, so the sum measures the
      // counter's own error and not the rounding of the frame time.
      counted += lastFrame;
      ++frames;
    }
    EXPECT_FALSE(counter.IsEnableTimeCount());
    EXPECT_EQ(counter.GetTimeLimit(), 0.0f);
    EXPECT_GE(counted, chosen) << "ended before the chosen time";
    // Without the last frame the sum must be below the chosen time. Together with the check above,
    // this pins the end to one exact frame.
    EXPECT_LT(counted - lastFrame, chosen) << "ran past the frame that reached the chosen time";
    EXPECT_EQ(counter.GetUnixSettingTime(), static_cast<uint32_t>(chosen)) << "the chosen time stays";
  }
}

// The remaining time shown mid-sleep is the counted one, also after an absence and after the
// 32-bit field was written from outside.
TEST(TimeCounter, TheFloatFieldFollowsTheCountedTime) {
  TimeCounter counter;
  counter.SetTimeLimit(7200.0f);
  counter.BeginCount();
  for (int i = 0; i < 216'000; ++i) counter.Update(1.0f / 60.0f);  // one hour at 60 fps
  // 1/60 as a float is slightly above the true value, so 216,000 of them make a little more than
  // 3600 s. The rest is just under 3600, which the unix value cuts to 3599.
  EXPECT_NEAR(counter.GetTimeLimit(), 7200.0 - 216'000.0 * static_cast<double>(1.0f / 60.0f), 1e-3);
  EXPECT_EQ(counter.GetUnixTimeLimit(), 3599u);
  // Taking 599 from just under 3600 leaves just under 3001, which is cut to 3000.
  counter.CalcTimeLimitByDeltaTime(599.0f);
  EXPECT_EQ(counter.GetUnixTimeLimit(), 3000u);
  counter.m_fTimeLimit = 10.0f;  // as the slider or a debug tool writes it
  // The update has to notice the value written into the field and count on from it: 10 - 0.5 =
  // 9.5. Going on from its own earlier count would bring back about 3000.
  counter.Update(0.5f);
  EXPECT_FLOAT_EQ(counter.GetTimeLimit(), 9.5f);
  counter.CalcTimeLimitByDeltaTime(-0.5f);
  EXPECT_FLOAT_EQ(counter.GetTimeLimit(), 10.0f) << "a negative amount lengthens the rest";
  // A reset clears the remaining time and also stops the counting.
  counter.ResetCount();
  EXPECT_EQ(counter.GetTimeLimit(), 0.0f);
  EXPECT_FALSE(counter.IsEnableTimeCount());
}
