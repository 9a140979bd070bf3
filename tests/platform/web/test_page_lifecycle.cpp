// The browser page's signals as pause and leave: which absences are the player's choice.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/world.h"
#include "platform/web/page_lifecycle.h"
#include "support/test_world.h"

namespace {

using platform::web::PageLifecycle;
using platform::web::PageSignal;

// Records the pause notices the world's components get, with the leave flag at each return,
// which it then clears, as the game's sleep does.
struct PauseProbe : engine::Component {
  // Static, because the world creates the component itself and the test has no chance to pass it a
  // log. The fixture points it at its own log for the length of one test.
  static std::vector<std::string>* s_log;
  void OnApplicationPause(bool _isPause) override {
    // The flag must be read before the next line clears it; the other way round each return would
    // be recorded as a rest.
    s_log->push_back(_isPause ? "pause" : (world().engine().isUserLeave() ? "resume/left" : "resume/rest"));
    // Clearing it here lets the next absence be judged on its own.
    if (!_isPause) world().engine().clearUserLeave();
  }
};
std::vector<std::string>* PauseProbe::s_log = nullptr;

class PageLifecycleTest : public ::testing::Test {
 protected:
  PageLifecycleTest() { PauseProbe::s_log = &m_log; }
  // Leaves no pointer to this fixture's log behind for a later test.
  ~PageLifecycleTest() override { PauseProbe::s_log = nullptr; }

  void Send(std::initializer_list<PageSignal> _signals) {
    for (PageSignal s : _signals) m_page.OnSignal(s);
  }
  // What the desktop platform's window event does once the page is visible: the resume.
  void PlatformResumes() { m_world.engine().Resume(); }

  // The order of these members matters: the log outlives the world whose components write to it,
  // and the page is built from the world's engine, so it comes last and is destroyed first.
  std::vector<std::string> m_log;
  testing_support::TestEngine m_world;
  PageLifecycle m_page{m_world.engine()};
};

// The two directions differ: HIDDEN pauses the engine itself, while VISIBLE only records how the
// absence is judged and leaves the engine paused, so that the flag is already set when the resume
// reaches the game.
TEST_F(PageLifecycleTest, HidingPausesAtOnceAndShowingLeavesTheResumeToThePlatform) {
  m_page.OnSignal(PageSignal::HIDDEN);
  EXPECT_TRUE(m_world.engine().isPaused());
  EXPECT_FALSE(m_page.isVisible());
  EXPECT_FALSE(m_page.InFront());
  m_page.OnSignal(PageSignal::VISIBLE);
  EXPECT_TRUE(m_world.engine().isPaused()) << "the platform's own event resumes, after reading the leave";
  PlatformResumes();
  EXPECT_FALSE(m_world.engine().isPaused());
  EXPECT_TRUE(m_page.InFront());
}

// One world at a time: each case builds its own, outside the fixture.
TEST(PageLifecycleRule, WhichAbsencesAreTheChoiceToLeave) {
  struct Case {
    const char* what;
    std::vector<PageSignal> before;  // sent while visible
    std::vector<PageSignal> away;    // sent while hidden
    bool chosen;
  };
  // An absence is a chosen leave only if the screen watch was running before the hide, did not
  // stop, and no lock was reported just before or during it. An unlock does not take back a lock,
  // and anything uncertain counts as rest.
  const std::vector<Case> cases = {
      {"no watch of the lock (Safari, no leave to watch): counts as rest", {}, {}, false},
      {"another app or tab, the screen watched and unlocked", {PageSignal::SCREEN_WATCH_STARTED}, {}, true},
      {"the power button: locked while hidden",
       {PageSignal::SCREEN_WATCH_STARTED},
       {PageSignal::SCREEN_LOCKED, PageSignal::SCREEN_UNLOCKED},
       false},
      {"switched away, then the screen timed out", {PageSignal::SCREEN_WATCH_STARTED}, {PageSignal::SCREEN_LOCKED}, false},
      {"the lock reported just before the hide", {PageSignal::SCREEN_WATCH_STARTED, PageSignal::SCREEN_LOCKED}, {}, false},
      {"the watch stopped during the absence", {PageSignal::SCREEN_WATCH_STARTED}, {PageSignal::SCREEN_WATCH_STOPPED}, false},
      {"the watch started only during the absence", {}, {PageSignal::SCREEN_WATCH_STARTED}, false},
      {"focus changes while away change nothing",
       {PageSignal::SCREEN_WATCH_STARTED},
       {PageSignal::BLUR, PageSignal::FOCUS},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TestEngine world;
    PageLifecycle page(world.engine());
    for (PageSignal s : c.before) page.OnSignal(s);
    page.OnSignal(PageSignal::HIDDEN);
    for (PageSignal s : c.away) page.OnSignal(s);
    // The judgement can be asked for while the page is still hidden; VISIBLE then passes it on to
    // the engine, as checked below.
    EXPECT_EQ(page.isChosenLeave(), c.chosen);
    page.OnSignal(PageSignal::VISIBLE);
    EXPECT_EQ(world.engine().isUserLeave(), c.chosen);
  }
}

TEST_F(PageLifecycleTest, TheGameHearsOnePauseAndOneJudgedReturn) {
  m_world.world().CreateObject("Probe")->AddComponent<PauseProbe>();
  Send({PageSignal::SCREEN_WATCH_STARTED, PageSignal::HIDDEN, PageSignal::VISIBLE});
  PlatformResumes();
  // The screen watch from the first absence is still on, so only the lock makes this one a rest.
  // The unlock arrives after the page is visible again and must not change the result.
  Send({PageSignal::HIDDEN, PageSignal::SCREEN_LOCKED, PageSignal::VISIBLE, PageSignal::SCREEN_UNLOCKED});
  PlatformResumes();
  EXPECT_EQ(m_log, (std::vector<std::string>{"pause", "resume/left", "pause", "resume/rest"}));
}

// Focus and visibility are separate states: BLUR affects only InFront(), which needs both.
TEST_F(PageLifecycleTest, FocusAloneNeverPauses) {
  Send({PageSignal::SCREEN_WATCH_STARTED, PageSignal::BLUR});
  EXPECT_FALSE(m_world.engine().isPaused());
  EXPECT_TRUE(m_page.isVisible());
  EXPECT_FALSE(m_page.InFront()) << "visible but not focused is not in front";
  m_page.OnSignal(PageSignal::FOCUS);
  EXPECT_TRUE(m_page.InFront());
}

TEST_F(PageLifecycleTest, RepeatedSignalsAndUnknownNumbersChangeNothing) {
  m_page.OnSignal(PageSignal::VISIBLE);
  EXPECT_FALSE(m_world.engine().isPaused());
  // The second HIDDEN finds the page already hidden and must leave it paused as it is.
  m_page.OnSignal(PageSignal::HIDDEN);
  m_page.OnSignal(PageSignal::HIDDEN);
  EXPECT_TRUE(m_world.engine().isPaused());
  // The overload for plain numbers returns whether the number is a known signal. Unknown ones are
  // refused without touching the state.
  EXPECT_FALSE(m_page.OnSignal(99));
  EXPECT_FALSE(m_page.OnSignal(-1));
  // A known number acts just as its enum value does: the page is visible again.
  EXPECT_TRUE(m_page.OnSignal(static_cast<int>(PageSignal::VISIBLE)));
  EXPECT_TRUE(m_page.isVisible());
}

// A rest of five minutes expected at the page's clock 0; its end is at 300,000 ms.
constexpr double kRestEndMs = 300000.0;

// The notice needs all of these at once: an expected end that has passed, a hidden page,
// permission, and an absence that counts as rest. Most of the cases that show nothing break one of
// them.
TEST(PageRestEndNotice, ShownWhenTheEndPassesHiddenAndTheAbsenceCountsAsRest) {
  struct Case {
    const char* what;
    std::vector<PageSignal> before;  // sent while visible, before the rest
    std::vector<PageSignal> away;    // sent after the hide
    double lookAtMs;                 // when the page looks at the end
    bool allowed;                    // notifications allowed
    bool shown;
  };
  // The time is compared as "at or after the end": exactly 300,000 ms and a minute later both show
  // the notice, while 299,999 ms does not.
  const std::vector<Case> cases = {
      {"hidden behind a locked screen", {PageSignal::SCREEN_WATCH_STARTED}, {PageSignal::SCREEN_LOCKED}, kRestEndMs, true, true},
      {"hidden, the lock not watched (no way to tell a switch from a lock)", {}, {}, kRestEndMs, true, true},
      {"hidden, the timer late by a minute", {}, {}, kRestEndMs + 60000.0, true, true},
      {"switched away, then the screen timed out",
       {PageSignal::SCREEN_WATCH_STARTED},
       {PageSignal::SCREEN_LOCKED, PageSignal::SCREEN_UNLOCKED},
       kRestEndMs,
       true,
       true},
      {"another tab in front, watched and unlocked, 10 s and more: the rest is lost",
       {PageSignal::SCREEN_WATCH_STARTED},
       {},
       kRestEndMs,
       true,
       false},
      {"came back before the end", {}, {PageSignal::VISIBLE}, kRestEndMs, true, false},
      {"notifications refused", {}, {}, kRestEndMs, false, false},
      {"a millisecond before the end", {}, {}, kRestEndMs - 1.0, true, false},
      {"focus gone but the page visible: the game ends it itself",
       {PageSignal::BLUR},
       {PageSignal::VISIBLE},
       kRestEndMs,
       true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TestEngine world;
    PageLifecycle page(world.engine());
    for (PageSignal s : c.before) page.OnSignal(s);
    page.ExpectRestEnd(kRestEndMs);
    // A negative result means there is nothing to schedule; it is not a delay.
    EXPECT_LT(page.RestEndCheckIn(0.0), 0.0) << "nothing is scheduled while the page is visible";
    page.OnSignal(PageSignal::HIDDEN);
    for (PageSignal s : c.away) page.OnSignal(s);
    // A successful call also marks the notice as shown, which is why the repeat a second later
    // returns false.
    EXPECT_EQ(page.TakeRestEndNotice(c.lookAtMs, c.allowed), c.shown);
    EXPECT_EQ(page.isRestEndNoticeShown(), c.shown);
    if (c.shown) {
      EXPECT_FALSE(page.TakeRestEndNotice(c.lookAtMs + 1000.0, c.allowed)) << "never twice for one rest";
    }
  }
}

// RestEndCheckIn takes the current time and returns the delay to the next look: the time left, but
// at most REST_END_CHECK_MS.
TEST_F(PageLifecycleTest, HiddenThePageLooksAtTheEndAndAtLeastEveryFewSecondsBefore) {
  m_page.ExpectRestEnd(kRestEndMs);
  EXPECT_LT(m_page.RestEndCheckIn(1000.0), 0.0) << "visible";
  Send({PageSignal::HIDDEN});
  // 299,000 ms are left here, so the upper limit applies; in the next line only 2,500 ms are left
  // and are returned as they are.
  EXPECT_DOUBLE_EQ(m_page.RestEndCheckIn(1000.0), PageLifecycle::REST_END_CHECK_MS);
  EXPECT_DOUBLE_EQ(m_page.RestEndCheckIn(kRestEndMs - 2500.0), 2500.0);
  EXPECT_LT(m_page.RestEndCheckIn(kRestEndMs), 0.0) << "the end passed: the next look is now, not later";
  Send({PageSignal::VISIBLE});
  EXPECT_LT(m_page.RestEndCheckIn(1000.0), 0.0) << "back in view: nothing scheduled";
  Send({PageSignal::HIDDEN});
  EXPECT_GT(m_page.RestEndCheckIn(1000.0), 0.0) << "hidden again";
  // Cancelling forgets the expected end, so even a hidden page at the right time gets no notice
  // afterwards.
  m_page.CancelRestEnd();
  EXPECT_LT(m_page.RestEndCheckIn(1000.0), 0.0) << "the rest ended";
  EXPECT_FALSE(m_page.TakeRestEndNotice(kRestEndMs, true));
}

TEST_F(PageLifecycleTest, ARestEndNoticeOnlyForTheRestExpectedAndOnceEach) {
  Send({PageSignal::HIDDEN});
  EXPECT_FALSE(m_page.TakeRestEndNotice(kRestEndMs, true)) << "no rest expected";
  m_page.ExpectRestEnd(kRestEndMs);
  EXPECT_TRUE(m_page.TakeRestEndNotice(kRestEndMs, true));
  EXPECT_LT(m_page.RestEndCheckIn(0.0), 0.0) << "shown: no more looks";
  // Cancelling also clears the mark of the notice already shown, leaving the next rest free to
  // show its own.
  m_page.CancelRestEnd();
  EXPECT_FALSE(m_page.isRestEndNoticeShown());
  // The second rest ends at 600,000 ms. The page has stayed hidden since the start, so no new
  // HIDDEN is needed.
  m_page.ExpectRestEnd(2.0 * kRestEndMs);
  EXPECT_FALSE(m_page.isRestEndNoticeShown()) << "a new rest has its own notice";
  EXPECT_TRUE(m_page.TakeRestEndNotice(2.0 * kRestEndMs, true));
}

TEST_F(PageLifecycleTest, ALockReportedAfterTheEndMakesTheNoticeDue) {
  // Switched to another app, the rest's end passes, then the phone is locked: the absence now
  // counts as rest, so the notice is due at the lock.
  Send({PageSignal::SCREEN_WATCH_STARTED});
  m_page.ExpectRestEnd(kRestEndMs);
  Send({PageSignal::HIDDEN});
  // Watched and not locked, the absence is so far a chosen leave, so the notice is refused. The
  // refusal does not use it up: the same rest can still show it later.
  EXPECT_FALSE(m_page.TakeRestEndNotice(kRestEndMs + 5000.0, true));
  Send({PageSignal::SCREEN_LOCKED});
  // Three seconds later the lock has turned the absence into a rest, and the end already lies in
  // the past, so the notice is granted at once.
  EXPECT_TRUE(m_page.TakeRestEndNotice(kRestEndMs + 8000.0, true));
}

}  // namespace
