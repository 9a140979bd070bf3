// The nut and star counters of the home screen's header, and the counts they show.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/ui.h"
#include "game/core/game_def.h"
#include "game/save/game_data_utility.h"
#include "game/sleep/button_nuts.h"
#include "game/sleep/user_coin.h"
#include "game/sleep/user_nuts.h"
#include "sleep/home_screen.h"

namespace {

using game::GameDataUtility;
using game::GameDef;
using testing_support::HomeScreen;

constexpr uint32_t MAX = std::numeric_limits<uint32_t>::max();

// Build() is kept out of SetUp() so that a test can store its counts first and see what the
// controls show at their start.
class CountersTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(home.booted()); }
  void Build() {
    ASSERT_TRUE(home.Build());
    home.Frames(1);
  }
  engine::Text& nutsText() { return home.Get<engine::Text>("NutsNumText"); }
  engine::Text& coinText() { return home.Get<engine::Text>("StarNumText"); }
  game::UserCoin& coin() { return home.Get<game::UserCoin>("StarCounter"); }

  HomeScreen home;
};

// With the toggle on, the text is the count less the nut about to be used: 4 shows 3. The state of
// the toggle decides the colour before the count does, so 1 with the toggle on shows 0 in
// COLOR_ENABLE, while a real 0 is in COLOR_MINUS.
TEST_F(CountersTest, NutCountShowsWhatTheNextSleepLeavesInTheColourOfItsState) {
  Build();
  struct Case {
    uint32_t nuts;
    bool toggleOn;
    const char* shown;
    engine::Color colour;
  };
  const Case cases[] = {
      {0, true, "0", GameDef::COLOR_MINUS},  // the toggle cannot stay on without a nut
      {0, false, "0", GameDef::COLOR_MINUS}, {4, true, "3", GameDef::COLOR_ENABLE},
      {2, false, "2", GameDef::COLOR_WHITE}, {1, true, "0", GameDef::COLOR_ENABLE},
  };
  for (const Case& c : cases) {
    HomeScreen::User().SetNutsNum(c.nuts);
    home.Frames(1);  // the toggle follows the count
    home.Get<engine::Toggle>("NutsButton").SetIsOn(c.toggleOn);
    // Two frames, so that a toggle switched off for lack of nuts also reaches the text, whichever
    // of the two is updated first.
    home.Frames(2);
    EXPECT_EQ(nutsText().text(), c.shown) << c.nuts << (c.toggleOn ? " on" : " off");
    EXPECT_EQ(nutsText().m_color, c.colour) << c.nuts << (c.toggleOn ? " on" : " off");
  }
}

// The toggle is on, yet 4 is shown and not 3: a hidden nut button must not take a nut off the
// count.
TEST_F(CountersTest, WithoutTheNutButtonTheCountIsPlain) {
  Build();
  HomeScreen::User().SetNutsNum(4);
  home.Get<engine::Toggle>("NutsButton").SetIsOn(true);
  home.Obj("RootNutsButton")->SetActive(false);  // nuts not unlocked yet
  home.Frames(1);
  EXPECT_EQ(nutsText().text(), "4");
  EXPECT_EQ(nutsText().m_color, GameDef::COLOR_WHITE);
}

TEST_F(CountersTest, StarsCountUpOverTheAnimationTimeAndJumpDown) {
  GameDataUtility::SetUserCoinNum(100);
  Build();
  EXPECT_EQ(coinText().text(), "100") << "the start shows the count without counting";
  EXPECT_EQ(coin().m_prevCoinNum, 100u);

  GameDataUtility::AddUserCoinNum(74);
  home.Frames(1);
  // While counting, the previous number stays at the starting point and only the shown one moves.
  // The number shown is 100 + 74 * elapsed time.
  EXPECT_EQ(coin().m_prevCoinNum, 100u);
  EXPECT_EQ(coin().m_targetCoinNum, 174u);
  EXPECT_EQ(coinText().text(), "101") << "one frame of a second: 74 / 60, truncated";
  uint32_t last = coin().m_coinNum;
  for (int frame = 2; frame <= 30; ++frame) {
    home.Frames(1);
    EXPECT_GE(coin().m_coinNum, last);
    last = coin().m_coinNum;
  }
  // Half of 74 is 37, which gives 137. Adding up frame times in floating point may fall just
  // short, and truncation then gives 136.
  EXPECT_GE(last, 136u);
  EXPECT_LE(last, 137u) << "half-way after half the time";
  // One frame more than a full second, so rounding in the summed time cannot leave the count one
  // short.
  home.Frames(31);
  EXPECT_EQ(coinText().text(), "174");

  // A gain during a count-up starts from the number shown.
  GameDataUtility::AddUserCoinNum(26);
  home.Frames(30);
  const uint32_t midway = coin().m_coinNum;
  GameDataUtility::AddUserCoinNum(100);
  home.Frames(1);
  EXPECT_EQ(coin().m_prevCoinNum, midway);
  EXPECT_EQ(coin().m_targetCoinNum, 300u);
  home.Frames(61);
  EXPECT_EQ(coinText().text(), "300");

  // Spending shows at once.
  GameDataUtility::SetUserCoinNum(50);
  home.Frames(1);
  EXPECT_EQ(coinText().text(), "50");
}

// Stars won while the header is faded out (a sleep) are counted up once it is back in view.
TEST_F(CountersTest, StarsWonOutOfSightCountUpOnceTheCounterIsBack) {
  GameDataUtility::SetUserCoinNum(100);
  Build();
  engine::GameObject* counter = &coin().gameObject();
  auto* fade = counter->parent()->GetComponent<engine::CanvasGroup>();
  if (!fade) fade = counter->parent()->AddComponent<engine::CanvasGroup>();
  fade->m_alpha = 0.0f;
  GameDataUtility::AddUserCoinNum(60);
  // Two seconds, twice the length of a count-up: had the time run unseen, the number would already
  // be 160.
  home.Frames(120);
  EXPECT_EQ(coinText().text(), "100") << "nothing counted out of sight";
  fade->m_alpha = 0.5f;
  home.Frames(10);
  EXPECT_EQ(coinText().text(), "100") << "nor while coming back";
  fade->m_alpha = 1.0f;
  home.Frames(30);
  // Half of 60 on top of 100 is 130, with one either way for rounding. A count begun during the
  // fade would be further on.
  EXPECT_GE(coin().m_coinNum, 129u);
  EXPECT_LE(coin().m_coinNum, 131u) << "half the count after half the time in view";
  home.Frames(31);
  EXPECT_EQ(coinText().text(), "160");
}

TEST_F(CountersTest, CountUpOfNoLengthAndOfTheWholeRangeEndsExactlyOnTheCount) {
  GameDataUtility::SetUserCoinNum(0);
  Build();
  // With no length there is no fraction of the time to work out, so the count has to land on its
  // target in the first frame.
  coin().ANIME_DELTA_TIME = 0.0f;
  GameDataUtility::SetUserCoinNum(1234);
  home.Frames(1);
  EXPECT_EQ(coinText().text(), "1234");

  // From 100 to the top the span is 4294967195, which single precision rounds up past it.
  coin().ANIME_DELTA_TIME = 1.0f;
  GameDataUtility::SetUserCoinNum(100);
  // Going down from 1234 to 100 shows at once, so one frame is enough to set the start of the long
  // count.
  home.Frames(1);
  GameDataUtility::SetUserCoinNum(MAX);
  home.Frames(61);
  // As a float the span becomes 4294967296. Added to 100 it would wrap round in 32 bits, so the
  // end must be taken from the target itself.
  EXPECT_EQ(coinText().text(), std::to_string(MAX)) << "the count stops on its target instead of wrapping";
}

// The sums stop at the top instead of wrapping: MAX - 10 + 100 would otherwise come out as 89, and
// MAX + 1 as 0. MAX - 10 + 10 reaches the limit exactly without passing it. Only the stored counts
// matter here, so the screen is not built.
TEST_F(CountersTest, CountsThatWouldPassTheLargestValueStayAtIt) {
  struct Case {
    uint32_t start;
    uint32_t add;
    uint32_t result;
  };
  const Case cases[] = {{5, 7, 12}, {MAX - 10, 10, MAX}, {MAX - 10, 100, MAX}, {MAX, 1, MAX}, {MAX, MAX, MAX}, {0, MAX, MAX}};
  for (const Case& c : cases) {
    GameDataUtility::SetUserCoinNum(c.start);
    GameDataUtility::AddUserCoinNum(c.add);
    EXPECT_EQ(GameDataUtility::GetUserCoinNum(), c.result) << "stars " << c.start << " + " << c.add;
    GameDataUtility::SetUserNutsNum(c.start);
    GameDataUtility::AddUserNutsNum(c.add);
    EXPECT_EQ(GameDataUtility::GetUserNutsNum(), c.result) << "nuts " << c.start << " + " << c.add;
  }
}

}  // namespace
