/*
 * Drives the yes/no and OK message windows, and the object lookups that go with them, through
 * GameUtility's static calls. The fixture boots a ShippedWorld before each test and then empties
 * the sound record, so a test sees only the effects it causes. Windows are answered by pressing
 * their Button components and judged by their own state, the engine's state dump and the recorded
 * effect names. The test of the home music stands outside the fixture, because the clock is fixed
 * when a world is built.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/ui.h"
#include "game/scenes/fade_ctrl.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/msg_win.h"
#include "scenes/shipped_world.h"
#include "scenes/sound_calls.h"

using game::GameUtility;
using game::MsgWin;
using game::MsgWinResultID;

namespace {

class MsgWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    ASSERT_TRUE(w.Boot());  // the effects are loaded
    sound_calls::Clear();
  }

  // Presses an answer button of a window as a click would.
  void Press(MsgWin* _win, const char* _button) {
    engine::GameObject* b = _win->gameObject().FindDescendant(_button, true);
    // This leaves only the helper, so the calling test runs on without the press; ASSERT also
    // needs the helper to return void.
    ASSERT_NE(b, nullptr) << _button;
    b->GetComponent<engine::Button>()->Press();
  }
  static std::vector<std::string> SENames() {
    std::vector<std::string> names;
    for (const auto& c : sound_calls::Of("PlaySE")) names.push_back(c.name);
    return names;
  }
  nlohmann::json OpenWindows() { return w.engine().StateDump()["windows"]; }

  testing_support::ShippedWorld w;
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(MsgWinTest, ShowOpensTheChosenLookWithItsBoardTextAndSound) {
  struct Case {
    bool yesNo;
    bool simple;
    const char* window;
  };
  const Case cases[] = {{false, false, "MsgWinOK"},
                        {false, true, "MsgWinSimpleOK"},
                        {true, false, "MsgWinYesNo"},
                        {true, true, "MsgWinSimpleYesNo"}};
  for (const Case& c : cases) {
    sound_calls::Clear();
    MsgWin* win =
        c.yesNo ? GameUtility::ShowMsgWinYesNo("Send this anima away?", c.simple) : GameUtility::ShowMsgWinOK("Saved.", c.simple);
    ASSERT_NE(win, nullptr) << c.window;
    EXPECT_EQ(win->gameObject().name(), c.window);
    EXPECT_TRUE(win->IsOpen());
    EXPECT_TRUE(win->IsResultNone());
    EXPECT_TRUE(win->gameObject().activeInHierarchy());
    EXPECT_NE(w.world().Find(std::string(c.window) + "BlackBoard"), nullptr) << "the dimming board shows";
    EXPECT_EQ(win->m_RefWinTextComp->text(), c.yesNo ? "Send this anima away?" : "Saved.");
    EXPECT_EQ(OpenWindows(), nlohmann::json::array({c.window}));
    EXPECT_EQ(SENames(), Names{"win_open"});

    sound_calls::Clear();
    // The close calls take no look: one call covers the plain and the simple window, and the one
    // that is not open adds no sound.
    if (c.yesNo)
      GameUtility::CloseMsgWinYesNo();
    else
      GameUtility::CloseMsgWinOK();
    EXPECT_FALSE(win->IsOpen());
    EXPECT_FALSE(win->gameObject().activeSelf());
    EXPECT_EQ(w.world().Find(std::string(c.window) + "BlackBoard"), nullptr);
    EXPECT_EQ(SENames(), Names{"win_close"}) << "closing both looks sounds once";
    EXPECT_EQ(OpenWindows(), nlohmann::json::array());
  }
}

TEST_F(MsgWinTest, ButtonsRecordTheAnswerTheLastPressWinsAndClosingKeepsIt) {
  struct Case {
    std::vector<const char*> presses;
    MsgWinResultID answer;
  };
  // Each press overwrites the answer: the fourth row goes from NONE to YES to NO.
  const Case cases[] = {
      {{}, MsgWinResultID::NONE},
      {{"ButtonYes"}, MsgWinResultID::YES},
      {{"ButtonYes", "ButtonYes"}, MsgWinResultID::YES},
      {{"ButtonYes", "ButtonNo"}, MsgWinResultID::NO},
      {{"ButtonNo", "ButtonYes"}, MsgWinResultID::YES},
  };
  for (const Case& c : cases) {
    MsgWin* win = GameUtility::ShowMsgWinYesNo("Wake up?", false);
    ASSERT_NE(win, nullptr);
    for (const char* b : c.presses) Press(win, b);
    EXPECT_EQ(win->GetResultID(), c.answer) << c.presses.size();
    EXPECT_TRUE(win->IsOpen()) << "a button never closes its window";
    GameUtility::CloseMsgWinYesNo();
    EXPECT_EQ(win->GetResultID(), c.answer) << "closing keeps the answer";
  }
  MsgWin* ok = GameUtility::ShowMsgWinOK("Done.", true);
  Press(ok, "ButtonOK");
  EXPECT_TRUE(ok->IsResultOK());
}

TEST_F(MsgWinTest, ReopeningResetsTheAnswerAndSoundsAgainClosingAClosedWindowIsSilent) {
  MsgWin* win = GameUtility::ShowMsgWinYesNo("First question", false);
  Press(win, "ButtonYes");
  win = GameUtility::ShowMsgWinYesNo("Second question", false);  // opened again while open
  EXPECT_TRUE(win->IsResultNone());
  EXPECT_EQ(win->m_RefWinTextComp->text(), "Second question");
  // The second opening sounds though no close came between. The extra parentheses keep the macro
  // from splitting the list at its comma.
  EXPECT_EQ(SENames(), (Names{"win_open", "win_open"}));

  GameUtility::CloseMsgWinYesNo();
  // Drops the sound of the one real close, so the three closes that follow must all be silent.
  sound_calls::Clear();
  GameUtility::CloseMsgWinYesNo();
  GameUtility::CloseMsgWinOK();  // neither OK window was ever open
  win->Close();
  EXPECT_EQ(SENames(), Names{});
  EXPECT_FALSE(win->IsOpen());

  // An empty effect name plays nothing; the default names come back with SetDefaultSetting.
  win->m_sOpenSE.clear();
  win->m_sCloseSE.clear();
  win->Open();
  win->Close();
  EXPECT_EQ(SENames(), Names{});
  win->SetDefaultSetting();
  win->Open();
  win->Close();
  EXPECT_EQ(SENames(), (Names{"win_open", "win_close"}));
}

TEST_F(MsgWinTest, AnOpenWindowWithItsBoardKeepsTouchesFromTheScreenBelow) {
  ASSERT_TRUE(w.Boot());
  ASSERT_TRUE(w.Enter("BoxMenu"));
  w.Frames(2);
  MsgWin* win = GameUtility::ShowMsgWinOK("Hello", false);
  w.Frames(1);
  // Tap returns false when the touch does not reach the named control. The window's own button
  // still gets its touch, and the tap on IconShop after the close shows that the screen takes
  // touches again.
  EXPECT_FALSE(w.Tap("IconHome")) << "the board is on top";
  EXPECT_TRUE(w.Tap("ButtonOK"));
  EXPECT_TRUE(win->IsResultOK());
  GameUtility::CloseMsgWinOK();
  w.Frames(1);
  EXPECT_TRUE(w.Tap("IconShop"));
}

TEST_F(MsgWinTest, WorldLookupsAreCachedUntilTheirObjectIsDestroyed) {
  engine::GameObject* gameWorld = GameUtility::GetGameWorldObj();
  ASSERT_NE(gameWorld, nullptr);
  game::FadeCtrl* fade = GameUtility::GetFadeCtrl();
  ASSERT_NE(fade, nullptr);
  MsgWin* ok = GameUtility::GetMsgWinOK();
  ASSERT_NE(ok, nullptr);

  // Cached: no new search, even for an object that a search would no longer find.
  gameWorld->SetName("Renamed");
  // A renamed or switched-off object is missed by a search by name, so getting the same pointers
  // back proves that held references were used.
  w.world().Find("FadeCanvas")->SetActive(false);
  EXPECT_EQ(GameUtility::GetGameWorldObj(), gameWorld);
  EXPECT_EQ(GameUtility::GetFadeCtrl(), fade);
  w.world().Find("GlobalCanvas")->SetActive(false);
  EXPECT_EQ(GameUtility::GetMsgWinOK(), ok);
  // FindRoot is used because Find passes over switched-off objects. Both canvases go back on so
  // that the null result for the fade control below can come only from the destruction.
  w.world().worldScene().FindRoot("FadeCanvas")->SetActive(true);
  w.world().worldScene().FindRoot("GlobalCanvas")->SetActive(true);

  // Destroyed: looked up again, and found anew when an object of the name is there.
  engine::GameObject* fresh = w.world().CreateObject("GameWorld");
  w.world().Destroy(gameWorld);
  w.world().Destroy(fade->gameObject().parent());
  w.Frames(1);
  EXPECT_EQ(GameUtility::GetGameWorldObj(), fresh);
  EXPECT_EQ(GameUtility::GetFadeCtrl(), nullptr) << "absent once its object is gone";
  // A failed lookup is not remembered either: the null just returned does not stop the next call
  // from finding the new control.
  engine::GameObject* canvas = w.world().CreateObject("FadeCanvas");
  game::FadeCtrl* fade2 = canvas->CreateChild("Fade")->AddComponent<game::FadeCtrl>();
  EXPECT_EQ(GameUtility::GetFadeCtrl(), fade2);
}

TEST_F(MsgWinTest, DisplayedAnimaIsLookedUpOnEveryCall) {
  EXPECT_EQ(GameUtility::SearchDisplayAnimaObj(), nullptr);
  engine::GameObject* anima = w.world().CreateObject("AnimaObj");
  engine::GameObject* panel = anima->CreateChild("AnimaPanelObj");
  EXPECT_EQ(GameUtility::SearchDisplayAnimaObj(), anima);
  EXPECT_EQ(GameUtility::SearchDisplayAnimaPanelObj(), panel);
  // The panel was found a moment ago; a held pointer would still return it, while a new search
  // skips it once it is off.
  panel->SetActive(false);
  EXPECT_EQ(GameUtility::SearchDisplayAnimaPanelObj(), nullptr);
  w.world().Destroy(anima);
  w.Frames(1);
  engine::GameObject* next = w.world().CreateObject("AnimaObj");
  EXPECT_EQ(GameUtility::SearchDisplayAnimaObj(), next);
}

TEST_F(MsgWinTest, MissingWindowsAreReportedNotFollowed) {
  engine::GameObject* root = w.world().Find("RootMsgWin");
  w.world().Destroy(root->FindChild("MsgWinSimpleOK"));
  w.Frames(1);
  engine::ScopedLogCapture log;
  EXPECT_EQ(GameUtility::ShowMsgWinOK("Hi", true), nullptr);
  EXPECT_TRUE(log.Contains("\"RootMsgWin\" has no child \"MsgWinSimpleOK\"")) << log.text();
  // One of the two OK windows is gone and the other never opened, so the close must cope with the
  // missing one and stay silent.
  GameUtility::CloseMsgWinOK();  // the other OK window still closes
  EXPECT_EQ(SENames(), Names{});
}

TEST(GameUtility, HomeMusicFollowsTheLocalHour) {
  struct Case {
    const char* clock;
    const char* music;
  };
  // The changes fall at 05:00, 13:00 and 21:00, and each is tried a second before and on the hour.
  // Midnight shows that main3 runs on across the change of day.
  const Case cases[] = {
      {"2026-01-05T04:59:59", "main3"}, {"2026-01-05T05:00:00", "main1"}, {"2026-01-05T12:59:59", "main1"},
      {"2026-01-05T13:00:00", "main2"}, {"2026-01-05T20:59:59", "main2"}, {"2026-01-05T21:00:00", "main3"},
      {"2026-01-05T00:00:00", "main3"},
  };
  for (const Case& c : cases) {
    testing_support::ShippedWorld w(c.clock);
    EXPECT_EQ(GameUtility::GetNowTimeMainBGM(), c.music) << c.clock;
  }
  // The virtual clock moves with the frames: one second before 05:00 is still night.
  testing_support::ShippedWorld w("2026-01-05T04:59:59");
  // Thirty frames leave the clock short of 05:00; the next 31 add to them on the same world, and
  // 61 in all carry it past the one second.
  w.Frames(30);
  EXPECT_EQ(GameUtility::GetNowTimeMainBGM(), "main3");
  w.Frames(31);
  EXPECT_EQ(GameUtility::GetNowTimeMainBGM(), "main1");
}
