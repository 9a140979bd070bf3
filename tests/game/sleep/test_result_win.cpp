// The score window of a successful sleep.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/ui.h"
#include "game/sleep/result_win.h"
#include "sleep/home_screen.h"

namespace {

using game::MsgWinResultID;
using game::ResultWin;
using game::ResultWinTextKind;
using testing_support::HomeScreen;
using testing_support::Names;

// Builds the home screen anew for each test and gives short access to its result window and the
// four text lines.
class ResultWinTest : public ::testing::Test {
 protected:
  // The first frame runs before the sounds are cleared, so a sound list read in a test holds just
  // what that test caused.
  void SetUp() override {
    ASSERT_TRUE(home.booted());
    ASSERT_TRUE(home.Build());
    home.Frames(1);
    sound_calls::Clear();
  }
  ResultWin& win() { return home.Get<ResultWin>("ResultWin"); }
  // The lines' texts in the order of the window's kinds.
  Names Lines() {
    Names lines;
    for (const char* name : {"BaseScore", "RareBonusScore", "PanelBonusScore", "TotalScore"})
      lines.push_back(home.Get<engine::Text>(name).text());
    return lines;
  }

  HomeScreen home;
};

// The scores are addressed by kind, so the texts in m_ScoreTexts have to follow the same order as
// the kinds: a swapped pair would show a score on the wrong line.
TEST_F(ResultWinTest, TheLayoutGivesTheFourLinesInOrder) {
  ASSERT_EQ(win().m_ScoreTexts.size(), ResultWin::LINE_NUM);
  const char* names[] = {"BaseScore", "RareBonusScore", "PanelBonusScore", "TotalScore"};
  for (size_t i = 0; i < ResultWin::LINE_NUM; ++i) EXPECT_EQ(win().m_ScoreTexts[i]->gameObject().name(), names[i]);
}

TEST_F(ResultWinTest, ClearZeroesEveryLineAndTheAnswer) {
  // Each piece of state gets a value other than its cleared one first, or the checks after Clear
  // would pass without it doing anything.
  win().m_nowCountKind = ResultWinTextKind::TOTAL_SCORE;
  win().m_fCountupTime = 0.3f;
  win().SetResultID(MsgWinResultID::OK);
  win().SetScore(ResultWinTextKind::TOTAL_SCORE, 74);
  win().Clear();
  EXPECT_EQ(Lines(), (Names{"0", "0", "0", "0"}));
  EXPECT_EQ(win().m_nowCountKind, ResultWinTextKind::BASE_SCORE);
  EXPECT_FLOAT_EQ(win().m_fCountupTime, 0.0f);
  EXPECT_TRUE(win().IsResultNone());
  EXPECT_EQ(win().GetInfo(ResultWinTextKind::TOTAL_SCORE).score, 74) << "the scores stay for the show";
}

TEST_F(ResultWinTest, WhileOpenEachLineShowsItsScore) {
  // A 30-minute sleep with frame grades 10 and rarity 5.
  win().SetScore(ResultWinTextKind::BASE_SCORE, 32);
  // The total is given and not summed by the window: 32 + 14 + 28 = 74.
  win().SetScore(ResultWinTextKind::RARE_BONUS_SCORE, 14);
  win().SetScore(ResultWinTextKind::PANEL_BONUS_SCORE, 28);
  win().SetScore(ResultWinTextKind::TOTAL_SCORE, 74);
  win().Clear();
  // Opening does not write the lines. They take their scores in the window's next update, so they
  // still read 0 here.
  win().Open();
  EXPECT_EQ(Lines(), (Names{"0", "0", "0", "0"})) << "until its first frame open";
  home.Frames(1);
  EXPECT_EQ(Lines(), (Names{"32", "14", "28", "74"}));
  EXPECT_EQ(home.engine().StateDump()["windows"], nlohmann::json::array({"ResultWin"}));

  // The button stores the OK answer and leaves the window open. Closing is up to whoever reads the
  // answer.
  home.Obj("ResultWin")->FindDescendant("ButtonOK", true)->GetComponent<engine::Button>()->Press();
  EXPECT_TRUE(win().IsResultOK());
  EXPECT_TRUE(win().IsOpen()) << "the button only answers";
  win().Close();
  EXPECT_FALSE(home.Obj("ResultWin")->activeSelf());
  EXPECT_EQ(HomeScreen::SE(), (Names{"win_open", "win_close"}));

  // Closed, the lines keep what they showed.
  win().SetScore(ResultWinTextKind::TOTAL_SCORE, 75);
  // Update is called by hand on the closed window. The new score of 75 is stored, but the line
  // keeps 74.
  win().Update(0.0f);
  EXPECT_EQ(Lines()[3], "74");
}

TEST_F(ResultWinTest, AWindowWithoutItsFourLinesSaysSo) {
  engine::GameObject* o = home.world().CreateObject("ResultWin2");
  auto* partial = o->AddComponent<ResultWin>();
  // One text in place of four, so the update must not index the list by LINE_NUM.
  partial->m_ScoreTexts = {o->CreateChild("Base")->AddComponent<engine::Text>()};
  // The capture starts before the window's first frame, which is when the message is logged.
  engine::ScopedLogCapture log;
  home.Frames(1);
  EXPECT_TRUE(log.Contains("has 1 of its 4 score texts: set m_ScoreTexts in the scene")) << log.text();
  partial->Open();
  partial->SetScore(ResultWinTextKind::BASE_SCORE, 3);
  home.Frames(1);  // the lines it has still show
  EXPECT_EQ(partial->m_ScoreTexts[0]->text(), "3");
}

}  // namespace

TEST(ResultWinGrowth, TheExperienceAndTheLevelsReadAsTheyChanged) {
  struct Case {
    uint32_t exp, before, reached;
    const char* expText;
    const char* levelText;
  };
  // The arrow form appears when the two levels differ. With equal levels the text names the level
  // once, even if experience was gained.
  const Case cases[] = {
      {3000, 4, 7, "+3000", "Lv 4 → 7"},
      {450, 12, 12, "+450", "Lv 12"},  // not enough for the next level
      {0, 50, 50, "+0", "Lv 50"},      // at the maximum level
  };
  for (const Case& c : cases) {
    EXPECT_EQ(game::ResultWin::ExpGainedText(c.exp), c.expText);
    EXPECT_EQ(game::ResultWin::LevelReachedText(c.before, c.reached), c.levelText);
  }
}
