// The experience bar of the home screen: owned experience, the pending gain without and with the
// nut bonus, level crossings, the maximum level and the eased chase of the pending gain.
#include <gtest/gtest.h>

#include "engine/ui.h"
#include "game/anima/base_anima.h"
#include "game/presentation/simple_anime.h"
#include "game/save/game_data_utility.h"
#include "game/sleep/exp_slider.h"
#include "sleep/home_screen.h"

namespace {

using game::BaseAnima;
using game::ExpSlider;
using testing_support::HomeScreen;

// Species 30 follows curve 2 up to its maximum level 25.
uint32_t Need(uint32_t _level) { return game::GameDataUtility::GetAnimaExpTableData()->SearchData(2, _level)->exp; }

struct Fills {
  float bar;
  float addBack;
  float bonus;
};

class ExpSliderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.booted());
    HomeScreen::User().SetNutsNum(3);
    ASSERT_TRUE(home.Build());
    home.Frames(1);
    bar = home.Obj("SimpleAnime")->FindChild("ExpBar");
    ASSERT_NE(bar->GetComponent<ExpSlider>(), nullptr);
  }
  ExpSlider& slider() { return *bar->GetComponent<ExpSlider>(); }
  Fills Shown() {
    return {bar->FindChild("ExpBar")->GetComponent<engine::Image>()->m_fillAmount,
            bar->FindChild("AddBarBack")->GetComponent<engine::Image>()->m_fillAmount,
            bar->FindChild("AddBonusBar")->GetComponent<engine::Image>()->m_fillAmount};
  }
  void ExpectFills(const Fills& _expected, const std::string& _what) {
    const Fills f = Shown();
    EXPECT_FLOAT_EQ(f.bar, _expected.bar) << _what << ": bar";
    EXPECT_FLOAT_EQ(f.addBack, _expected.addBack) << _what << ": add-back";
    EXPECT_FLOAT_EQ(f.bonus, _expected.bonus) << _what << ": bonus";
  }
  void SetNuts(bool _on) { home.Get<engine::Toggle>("NutsButton").SetIsOn(_on); }

  // The controls alone: the tests set the bar's pending gain frame by frame, which the home
  // scene's controller would set again from the slider.
  HomeScreen home{"2026-01-05T10:00:00", HomeScreen::Controls::CONTROLS_ALONE};
  engine::GameObject* bar = nullptr;
};

float Part(uint32_t _a, uint32_t _b) { return static_cast<float>(_a) / static_cast<float>(_b); }

TEST_F(ExpSliderTest, FillsForPendingGains) {
  struct Case {
    const char* label;
    uint32_t level;
    uint32_t exp;
    uint32_t pre;
    uint32_t bonus;
    bool nutsOn;
    Fills fills;
  };
  const Case cases[] = {
      {"a gain inside the level, nut on", 3, 100, 200, 100, true, {Part(100, Need(3)), Part(300, Need(3)), Part(400, Need(3))}},
      {"a gain inside the level, nut off", 3, 100, 200, 0, false, {Part(100, Need(3)), Part(300, Need(3)), 0.0f}},
      {"no gain", 3, 100, 0, 0, true, {Part(100, Need(3)), 0.0f, 0.0f}},
      // 500 + 790 crosses level 3 and 4 and ends 30 into level 5; the bonus adds 395 more.
      {"a gain across two levels",
       3,
       500,
       Need(3) - 500 + Need(4) + 30,
       395,
       true,
       {0.0f, Part(30, Need(5)), Part(425, Need(5))}},
      // Only the bonus finishes the level: the add-back bar has no place in the level reached.
      {"the bonus crosses a level the gain does not", 3, 0, 500, 250, true, {0.0f, 0.0f, Part(750 - Need(3), Need(4))}},
      {"a bonus that does not show with the nut off",
       3,
       500,
       Need(3) - 500 + Need(4) + 30,
       395,
       false,
       {0.0f, Part(30, Need(5)), 0.0f}},
      {"at the maximum level", 25, 0, 1000, 500, true, {1.0f, 0.0f, 0.0f}},
      {"a gain that reaches the maximum level", 24, 10, Need(24), 0, true, {1.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    BaseAnima& anima = home.Display(30, c.level, c.exp);
    SetNuts(c.nutsOn);  // first: switching recomputes the pending gain from the slider
    anima.m_preExp = c.pre;
    anima.m_preBonusExp = c.bonus;
    home.Frames(1);
    ExpectFills(c.fills, c.label);
    home.world().Destroy(anima.GetAnimaRootObj());
    home.Frames(1);
  }
}

TEST_F(ExpSliderTest, NutToggleMovesTheBonusBarThroughTheSlider) {
  home.Display(30, 3, 0);
  home.Frames(1);
  home.Get<engine::Slider>("SliderTimeLimit").SetValue(2);  // 1000 pending
  SetNuts(true);                                            // 500 bonus: 1500 ends 240 into level 5 while 1000 ends in level 4
  home.Frames(1);
  ExpectFills({0.0f, 0.0f, Part(1500 - Need(3) - Need(4), Need(5))}, "nut on");
  SetNuts(false);
  home.Frames(1);
  ExpectFills({0.0f, Part(1000 - Need(3), Need(4)), 0.0f}, "nut off");
}

TEST_F(ExpSliderTest, ChaseEasesTowardThePendingGainAndRestsShortOfIt) {
  BaseAnima& anima = home.Display(30, 3, 0);
  home.Frames(1);
  ASSERT_TRUE(slider().IsBuild());
  slider().SetAutoChase(true);
  slider().m_memChasePreExp = 0;
  anima.m_preExp = 1000;
  home.Frames(1);
  const uint32_t first = slider().m_memChasePreExp;
  EXPECT_NEAR(first, 50, 1) << "a twentieth of the difference at 60 frames a second";
  EXPECT_FLOAT_EQ(Shown().addBack, Part(first, Need(3))) << "the bar shows the chased value";

  uint32_t last = first;
  for (int i = 0; i < 300; ++i) {
    home.Frames(1);
    ASSERT_GE(slider().m_memChasePreExp, last);
    ASSERT_LE(slider().m_memChasePreExp, 1000u);
    last = slider().m_memChasePreExp;
  }
  // A step under one point truncates to none: the chase rests once the rest is below 20.
  EXPECT_LT(1000 - last, 20u);
  EXPECT_GT(1000 - last, 0u);
  home.Frames(10);
  EXPECT_EQ(slider().m_memChasePreExp, last);

  // Downward the same way, never below 0.
  anima.m_preExp = 0;
  home.Frames(1);
  EXPECT_LT(slider().m_memChasePreExp, last);
  home.Frames(300);
  EXPECT_LT(slider().m_memChasePreExp, 20u);

  // Without the chase the bar shows the pending gain at once.
  slider().SetAutoChase(false);
  anima.m_preExp = 400;
  home.Frames(1);
  EXPECT_EQ(slider().m_memChasePreExp, 400u);
  EXPECT_FLOAT_EQ(Shown().addBack, Part(400, Need(3)));
}

TEST_F(ExpSliderTest, WithoutADisplayedAnimaNothingMovesAndTheNextOneIsTaken) {
  auto* image = bar->FindChild("ExpBar")->GetComponent<engine::Image>();
  image->SetFillAmount(0.25f);
  home.Frames(2);
  EXPECT_FALSE(slider().IsBuild());
  EXPECT_FLOAT_EQ(image->m_fillAmount, 0.25f);

  home.Display(30, 3, Need(3) / 2);
  home.Frames(1);
  EXPECT_TRUE(slider().IsBuild());
  EXPECT_FLOAT_EQ(image->m_fillAmount, Part(Need(3) / 2, Need(3)));
}

}  // namespace
