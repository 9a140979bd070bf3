// The time slider and the timer text of the home screen.
#include <gtest/gtest.h>

#include "engine/clock.h"
#include "engine/ui.h"
#include "game/sleep/slider_time_limit.h"
#include "game/sleep/time_counter.h"
#include "game/sleep/timer_text.h"
#include "sleep/home_screen.h"

namespace {

using game::SliderTimeLimit;
using game::TimeCounter;
using testing_support::HomeScreen;
using testing_support::Names;

class SliderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.booted());
    HomeScreen::User().SetNutsNum(3);  // the nut toggle can be switched on
    ASSERT_TRUE(home.Build());
    home.Frames(1);
    sound_calls::Clear();
  }
  engine::Slider& slider() { return home.Get<engine::Slider>("SliderTimeLimit"); }
  SliderTimeLimit& limit() { return home.Get<SliderTimeLimit>("SliderTimeLimit"); }
  TimeCounter& counter() { return home.Get<TimeCounter>("Timer"); }

  HomeScreen home;
};

TEST_F(SliderTest, SliderValueSetsTheCountDownAndThePendingExperience) {
  game::BaseAnima& anima = home.Display(30, 3, 0);
  struct Case {
    float space;  // minutes per slider step
    float value;
    bool nutsOn;
    float seconds;
    uint32_t pre;
    uint32_t bonus;
  };
  const Case cases[] = {
      {5, 2, true, 600, 1000, 500},                                  // 10 minutes
      {5, 2, false, 600, 1000, 0},  {1, 1, true, 60, 100, 50},       // 1 minute
      {5, 0, true, 0, 0, 0},        {5, 24, false, 7200, 12000, 0},  // the slider's end: two hours
      {0.5f, 3, true, 90, 150, 75},
  };
  for (const Case& c : cases) {
    limit().CHANGE_TIME_SPACE = c.space;
    home.Get<engine::Toggle>("NutsButton").SetIsOn(c.nutsOn);
    slider().SetValueWithoutNotify(c.value);
    limit().OnValueChanged();  // what the slider's event runs
    EXPECT_FLOAT_EQ(counter().m_fTimeLimit, c.seconds) << c.value << " x " << c.space;
    EXPECT_FLOAT_EQ(counter().m_fSettingTime, c.seconds);
    EXPECT_EQ(anima.m_preExp, c.pre) << c.value << " x " << c.space;
    EXPECT_EQ(anima.m_preBonusExp, c.bonus) << c.value << " x " << c.space << (c.nutsOn ? " with a nut" : "");
  }
}

TEST_F(SliderTest, TheSlidersOwnEventReachesTheHandler) {
  game::BaseAnima& anima = home.Display(30, 3, 0);
  slider().SetValue(3);  // through the handler bound in the layout
  EXPECT_FLOAT_EQ(counter().m_fTimeLimit, 900.0f);
  EXPECT_EQ(anima.m_preExp, 1500u);
}

TEST(SliderStart, StartWritesOutTheValueTheSliderWasPlacedWith) {
  // The controls alone: the value is placed before the slider's Start, which the shipped scene
  // runs while it is entered.
  HomeScreen home("2026-01-05T10:00:00", HomeScreen::Controls::CONTROLS_ALONE);
  ASSERT_TRUE(home.booted());
  ASSERT_TRUE(home.Build());
  home.Get<engine::Slider>("SliderTimeLimit").SetValueWithoutNotify(4);
  home.Frames(1);
  EXPECT_FLOAT_EQ(home.Get<TimeCounter>("Timer").m_fSettingTime, 1200.0f);
  home.Frames(1);  // the timer text, earlier in the tree, reads it from the next frame on
  EXPECT_EQ(home.Get<engine::Text>("Timer").text(), "20:00");
}

TEST_F(SliderTest, WithoutADisplayedAnimaTheCountDownIsStillSet) {
  slider().SetValue(6);
  EXPECT_FLOAT_EQ(counter().m_fTimeLimit, 1800.0f);
  EXPECT_FLOAT_EQ(counter().m_fSettingTime, 1800.0f);
}

TEST_F(SliderTest, TickSoundPlaysAtMostOncePerSpanAndNeverAtZero) {
  engine::WallClock& clock = home.engine().clock();
  EXPECT_EQ(limit().m_prevPlaySETime, 0) << "the zero date until the first tick";

  slider().SetValue(1);
  EXPECT_EQ(HomeScreen::SE(), Names{"timeslider"});
  EXPECT_EQ(limit().m_prevPlaySETime, clock.NowTicks());
  slider().SetValue(2);  // the same moment
  clock.Move(0.080);     // exactly the span is not more than it
  slider().SetValue(3);
  EXPECT_EQ(HomeScreen::SE(), Names{"timeslider"});
  clock.Move(0.0001);
  slider().SetValue(4);
  EXPECT_EQ(HomeScreen::SE(), (Names{"timeslider", "timeslider"}));

  // Back to 0 plays nothing, however long since the last tick, and keeps the last tick's time.
  const int64_t lastTick = limit().m_prevPlaySETime;
  clock.Move(5.0);
  slider().SetValue(0);
  EXPECT_EQ(HomeScreen::SE(), (Names{"timeslider", "timeslider"}));
  EXPECT_EQ(limit().m_prevPlaySETime, lastTick);

  // A clock set back does not silence the slider until it has caught up again.
  clock.Move(-86400.0);
  slider().SetValue(5);
  EXPECT_EQ(HomeScreen::SE(), (Names{"timeslider", "timeslider", "timeslider"}));
}

TEST_F(SliderTest, PressingTheSliderSoundsReleasingItDoesNot) {
  auto& trigger = home.Get<engine::EventTrigger>("SliderTimeLimit");
  trigger.m_onPointerDown.Invoke();
  trigger.m_onPointerUp.Invoke();
  EXPECT_EQ(HomeScreen::SE(), Names{"slider_down"});
}

TEST_F(SliderTest, ResetReturnsTheSliderToZeroThroughItsHandler) {
  game::BaseAnima& anima = home.Display(30, 3, 0);
  home.Get<engine::Toggle>("NutsButton").SetIsOn(true);
  slider().SetValue(6);
  ASSERT_EQ(anima.m_preBonusExp, 1500u);
  sound_calls::Clear();
  limit().Reset();
  EXPECT_FLOAT_EQ(slider().value(), 0.0f);
  EXPECT_FLOAT_EQ(counter().m_fTimeLimit, 0.0f);
  EXPECT_EQ(anima.m_preExp, 0u);
  EXPECT_EQ(anima.m_preBonusExp, 0u);
  EXPECT_EQ(HomeScreen::SE(), Names{});
}

TEST_F(SliderTest, TimerTextShowsPaddedMinutesAndSeconds) {
  struct Case {
    float seconds;
    const char* text;
  };
  const Case cases[] = {{0.0f, "00:00"},  {0.7f, "00:00"},    {59.9f, "00:59"},
                        {60.0f, "01:00"}, {3905.0f, "65:05"}, {7500.0f, "125:00"}};
  for (const Case& c : cases) {
    counter().m_fTimeLimit = c.seconds;
    home.Frames(1);
    EXPECT_EQ(home.Get<engine::Text>("Timer").text(), c.text) << c.seconds;
  }
  // It follows the slider and then the count-down of a sleep.
  slider().SetValue(13);
  home.Frames(1);
  EXPECT_EQ(home.Get<engine::Text>("Timer").text(), "65:00");
  counter().BeginCount();
  home.Frames(61);
  EXPECT_EQ(home.Get<engine::Text>("Timer").text(), "64:58");
}

}  // namespace
