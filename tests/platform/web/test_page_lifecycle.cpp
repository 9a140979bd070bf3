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
  static std::vector<std::string>* s_log;
  void OnApplicationPause(bool _isPause) override {
    s_log->push_back(_isPause ? "pause" : (world().engine().isUserLeave() ? "resume/left" : "resume/rest"));
    if (!_isPause) world().engine().clearUserLeave();
  }
};
std::vector<std::string>* PauseProbe::s_log = nullptr;

class PageLifecycleTest : public ::testing::Test {
 protected:
  PageLifecycleTest() { PauseProbe::s_log = &m_log; }
  ~PageLifecycleTest() override { PauseProbe::s_log = nullptr; }

  void Send(std::initializer_list<PageSignal> _signals) {
    for (PageSignal s : _signals) m_page.OnSignal(s);
  }
  // What the desktop platform's window event does once the page is visible: the resume.
  void PlatformResumes() { m_world.engine().Resume(); }

  std::vector<std::string> m_log;
  testing_support::TestEngine m_world;
  PageLifecycle m_page{m_world.engine()};
};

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
    EXPECT_EQ(page.isChosenLeave(), c.chosen);
    page.OnSignal(PageSignal::VISIBLE);
    EXPECT_EQ(world.engine().isUserLeave(), c.chosen);
  }
}

TEST_F(PageLifecycleTest, TheGameHearsOnePauseAndOneJudgedReturn) {
  m_world.world().CreateObject("Probe")->AddComponent<PauseProbe>();
  Send({PageSignal::SCREEN_WATCH_STARTED, PageSignal::HIDDEN, PageSignal::VISIBLE});
  PlatformResumes();
  Send({PageSignal::HIDDEN, PageSignal::SCREEN_LOCKED, PageSignal::VISIBLE, PageSignal::SCREEN_UNLOCKED});
  PlatformResumes();
  EXPECT_EQ(m_log, (std::vector<std::string>{"pause", "resume/left", "pause", "resume/rest"}));
}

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
  m_page.OnSignal(PageSignal::HIDDEN);
  m_page.OnSignal(PageSignal::HIDDEN);
  EXPECT_TRUE(m_world.engine().isPaused());
  EXPECT_FALSE(m_page.OnSignal(99));
  EXPECT_FALSE(m_page.OnSignal(-1));
  EXPECT_TRUE(m_page.OnSignal(static_cast<int>(PageSignal::VISIBLE)));
  EXPECT_TRUE(m_page.isVisible());
}

}  // namespace
