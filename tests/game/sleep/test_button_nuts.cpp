// The nut toggle, the daily nut bonus and the nut effects of the home screen.
#include <gtest/gtest.h>

#include <optional>

#include "engine/clock.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/msg_win.h"
#include "game/sleep/button_nuts.h"
#include "game/sleep/slider_time_limit.h"
#include "sleep/home_screen.h"

namespace {

using game::ButtonNuts;
using game::GameUtility;
using game::MsgWin;
using testing_support::HomeScreen;
using testing_support::Names;

// The parse result is dereferenced without a test, so pass only well-formed local times such as
// "2026-01-05T10:00:00".
int64_t Ticks(const char* _local) { return *engine::WallClock::ParseLocal(_local); }

// The home controls on a day, with the player's nuts and the day's bonuses as stored.
struct Home {
  // The controls alone where a test needs the moment they start (the day stamp, the first loads):
  // the shipped scene has started them while it was entered.
  explicit Home(const char* _clock, uint32_t _nuts, uint32_t _dailyNum, int64_t _lastTicks,
                HomeScreen::Controls _controls = HomeScreen::Controls::SHIPPED_SCENE)
      : screen(_clock, _controls) {
    // Fatal ASSERT_* macros cannot be used in a constructor, so a failed boot is recorded here and
    // the constructor runs on.
    EXPECT_TRUE(screen.booted());
    // The stored values must be in place before Build(): the controls compare the day when they
    // start, and would otherwise judge whatever the save held before.
    HomeScreen::User().SetNutsNum(_nuts);
    HomeScreen::User().SetDailyNutsBonusNum(_dailyNum);
    HomeScreen::User().SetLastDailyNutsBonusTicks(_lastTicks);
    // Taken after the setup and before the controls exist, so a save made by their very start
    // still counts in newSaves().
    saves = HomeScreen::User().saveCount();
    EXPECT_TRUE(screen.Build());
    screen.Frames(1);  // the controls start
  }
  ButtonNuts& nuts() { return screen.Get<ButtonNuts>("NutsButton"); }
  engine::Toggle& toggle() { return screen.Get<engine::Toggle>("NutsButton"); }
  // Waits for both effects, since a test may go on to use either one, and passes on whether the
  // wait succeeded.
  bool EffectsLoaded() {
    return screen.FramesUntil([&] { return nuts().IsNutsAddEffectLoaded() && nuts().IsNutsSelectEffectLoaded(); });
  }
  // Returns void because ASSERT_* needs it. A failed assertion leaves only this helper, and the
  // test that called it continues. The press is merely delivered here: callers run frames
  // afterwards before they look at the window or the counts.
  static void Answer(MsgWin* _win, const char* _button) {
    ASSERT_NE(_win, nullptr);
    engine::GameObject* b = _win->gameObject().FindDescendant(_button, true);
    ASSERT_NE(b, nullptr) << _button;
    b->GetComponent<engine::Button>()->Press();
  }
  static std::string TextOf(MsgWin* _win) { return _win->m_RefWinTextComp->text(); }
  int newSaves() const { return HomeScreen::User().saveCount() - saves; }

  HomeScreen screen;
  int saves = 0;
};

// A reset is due when the year, the month or the day of now is greater than the stored one, each
// compared by itself. New Year passes by its year (2026 > 2025) although its month is smaller.
// With the clock set back from 05-20, 04-25 still resets because 25 > 20, while 04-10 has no
// greater field and keeps the used-up count.
TEST(DailyNutsBonus, ResetsOnAnyLaterCalendarDayComparedFieldByField) {
  struct Case {
    const char* label;
    const char* now;
    std::optional<const char*> stored;  // none: the first start's 0 (the year 1)
    uint32_t dailyNum;
    bool resets;
  };
  const Case cases[] = {
      {"first start", "2026-01-05T10:00:00", std::nullopt, 2, true},
      {"same day", "2026-01-05T10:00:00", "2026-01-05T08:00:00", 2, false},
      {"same day, used up", "2026-01-05T10:00:00", "2026-01-05T00:00:00", 3, false},
      {"later day", "2026-01-05T10:00:00", "2026-01-04T23:59:59", 3, true},
      {"new year", "2026-01-05T10:00:00", "2025-12-31T12:00:00", 3, true},
      {"set back, earlier day of a later month", "2026-04-25T10:00:00", "2026-05-20T10:00:00", 3, true},
      {"set back, same or later day of a later month", "2026-04-10T10:00:00", "2026-05-20T10:00:00", 3, false},
  };
  // Each case gets a home of its own, so the save baseline and the start of the controls are fresh
  // every time.
  for (const Case& c : cases) {
    const int64_t stored = c.stored ? Ticks(*c.stored) : 0;
    Home home(c.now, 1, c.dailyNum, stored, HomeScreen::Controls::CONTROLS_ALONE);
    const game::UserData& user = HomeScreen::User();
    if (c.resets) {
      EXPECT_EQ(user.GetDailyNutsBonusNum(), 0u) << c.label;
      // An exact comparison: the day is stamped with the clock's full time at the reset, not with
      // midnight.
      EXPECT_EQ(user.GetLastDailyNutsBonusTicks(), home.screen.engine().clock().NowTicks()) << c.label;
      EXPECT_EQ(home.newSaves(), 1) << c.label << ": saved at once";
    } else {
      EXPECT_EQ(user.GetDailyNutsBonusNum(), c.dailyNum) << c.label;
      // A start without a reset must leave the old stamp alone, not refresh it to now.
      EXPECT_EQ(user.GetLastDailyNutsBonusTicks(), stored) << c.label;
      EXPECT_EQ(home.newSaves(), 0) << c.label;
    }
    // The button is judged by the count after the start. A stored 3 that was reset to 0 shows it
    // again, while a 3 that stands hides it.
    const bool usedUp = !c.resets && c.dailyNum == 3;
    EXPECT_EQ(home.screen.Obj("AdRewardButton")->activeSelf(), !usedUp) << c.label << ": the bonus button";
  }
}

// The stamp is from the same day, so the start resets nothing and the count runs 0, 1, 2, 3. Each
// pass goes through the question, the Yes, the grant and the result window. In the last pass (i =
// 2) the question reads 5 → 6 with 1 left, and the grant hides the button.
TEST(DailyNutsBonus, ThreeBonusesInADayThenTheButtonHides) {
  Home home("2026-01-05T10:00:00", 3, 0, Ticks("2026-01-05T09:00:00"));
  // The grant is expected to show its effect at once, so the loads have to be over before the
  // first press.
  ASSERT_TRUE(home.EffectsLoaded());
  engine::GameObject* rootTemp = home.screen.Obj("RootTempObj");
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Drops the sounds of the pass before, so the list checked below holds this press alone.
    sound_calls::Clear();
    home.screen.Get<engine::Button>("AdRewardButton").Press();
    MsgWin* question = GameUtility::GetMsgWinYesNo();
    ASSERT_TRUE(question->IsOpen());
    EXPECT_EQ(Home::TextOf(question), "Take a bonus nut?\nNuts: " + std::to_string(3 + i) + " → " + std::to_string(4 + i) +
                                          "\nBonuses left today: " + std::to_string(3 - i));
    EXPECT_EQ(HomeScreen::SE(), (Names{"win_open", "enter"}));
    // As many frames as a grant takes after a Yes, so a grant that did not wait for the answer
    // would be seen.
    home.screen.Frames(2);
    EXPECT_EQ(HomeScreen::User().GetNutsNum(), 3 + i) << "nothing before the answer";

    Home::Answer(question, "ButtonYes");
    home.screen.Frames(2);  // the answer is taken, then the grant starts in the next frame
    EXPECT_FALSE(question->IsOpen());
    EXPECT_EQ(HomeScreen::User().GetNutsNum(), 4 + i);
    EXPECT_EQ(HomeScreen::User().GetDailyNutsBonusNum(), i + 1);
    EXPECT_EQ(HomeScreen::User().GetLastDailyNutsBonusTicks(), home.screen.engine().clock().NowTicks());
    // One save per bonus: the nut, the day's count and the stamp must not cost a save each.
    EXPECT_EQ(home.newSaves(), static_cast<int>(i + 1));
    MsgWin* result = GameUtility::GetMsgWinOK();
    ASSERT_TRUE(result->IsOpen());
    EXPECT_EQ(Home::TextOf(result), "You got a nut!\nNuts: " + std::to_string(3 + i) + " → " + std::to_string(4 + i));

    engine::GameObject* effect = rootTemp->FindChild("NutsAddEffect");
    ASSERT_NE(effect, nullptr);
    // World units become screen units by a factor of 640: x is -0.17 * 640 = -108.8 and y is 0.272
    // * 640 = 174.08.
    EXPECT_FLOAT_EQ(effect->transform().position.x, -0.17f * 640.0f);
    EXPECT_FLOAT_EQ(effect->transform().position.y, 0.272f * 640.0f) << "world y up is screen y down";
    EXPECT_EQ(effect->transform().scale, (engine::Vec2{0.4f, 0.4f}));
    EXPECT_EQ(home.screen.Obj("AdRewardButton")->activeSelf(), i < 2) << "the third bonus hides the button";

    Home::Answer(result, "ButtonOK");
    home.screen.Frames(1);
    EXPECT_FALSE(result->IsOpen());
    // From the second pass on this also proves that the effect of the previous bonus has been
    // taken away.
    EXPECT_EQ(rootTemp->childCount(), 1u) << "one drop effect at a time";
  }
}

// The three frames are one more than a Yes needs for its grant, so a nut given late would still be
// caught.
TEST(DailyNutsBonus, NoToTheQuestionGivesNothing) {
  Home home("2026-01-05T10:00:00", 1, 1, Ticks("2026-01-05T09:00:00"));
  home.nuts().OnRewardButton();
  Home::Answer(GameUtility::GetMsgWinYesNo(), "ButtonNo");
  home.screen.Frames(3);
  EXPECT_FALSE(GameUtility::GetMsgWinYesNo()->IsOpen());
  EXPECT_FALSE(GameUtility::GetMsgWinOK()->IsOpen());
  EXPECT_EQ(HomeScreen::User().GetNutsNum(), 1u);
  EXPECT_EQ(HomeScreen::User().GetDailyNutsBonusNum(), 1u);
  EXPECT_EQ(home.newSaves(), 0);
}

// With 3 of 3 taken, the handler itself must refuse. It opens the one-button window in place of
// the question, so no answer can lead to a grant.
TEST(DailyNutsBonus, UsedUpShowsOnlyTheAlreadyTakenWindow) {
  Home home("2026-01-05T10:00:00", 2, 3, Ticks("2026-01-05T09:00:00"));
  sound_calls::Clear();
  home.nuts().OnRewardButton();  // the button is hidden; the handler still holds
  MsgWin* win = GameUtility::GetMsgWinOK();
  ASSERT_TRUE(win->IsOpen());
  EXPECT_EQ(Home::TextOf(win), "That's all the bonus nuts\nfor today.\nCome back tomorrow!");
  EXPECT_FALSE(GameUtility::GetMsgWinYesNo()->IsOpen());
  EXPECT_EQ(HomeScreen::SE(), (Names{"win_open", "enter"}));
  Home::Answer(win, "ButtonOK");
  home.screen.Frames(3);
  EXPECT_FALSE(win->IsOpen());
  EXPECT_EQ(HomeScreen::User().GetNutsNum(), 2u);
  EXPECT_EQ(HomeScreen::User().GetDailyNutsBonusNum(), 3u);
}

// The stored day has 2 bonuses taken. Moving 20 seconds on from 23:59:50 gives 00:00:10 on the
// 6th, and the press must notice the new day before it writes its text: 3 left, where the old
// count would give 1.
TEST(DailyNutsBonus, AcrossMidnightTheQuestionResetsTheDayFirst) {
  Home home("2026-01-05T23:59:50", 2, 2, Ticks("2026-01-05T20:00:00"));
  home.screen.engine().clock().Move(20.0);
  home.nuts().OnRewardButton();
  EXPECT_EQ(Home::TextOf(GameUtility::GetMsgWinYesNo()), "Take a bonus nut?\nNuts: 2 → 3\nBonuses left today: 3");
  EXPECT_EQ(HomeScreen::User().GetDailyNutsBonusNum(), 0u);
  EXPECT_EQ(engine::WallClock::ToLocal(HomeScreen::User().GetLastDailyNutsBonusTicks()).day, 6);
  // The reset is saved by itself, although the question has not been answered yet.
  EXPECT_EQ(home.newSaves(), 1);
}

// Whether the toggle can be operated is worked out anew in a frame, from the nut count and
// m_isInputEnable. Every change below therefore needs a frame before it is checked.
TEST(NutsToggle, OperableOnlyWithANutAndWhileInputIsOn) {
  Home home("2026-01-05T10:00:00", 0, 0, Ticks("2026-01-05T09:00:00"));
  home.screen.Frames(1);
  EXPECT_FALSE(home.toggle().m_interactable) << "no nut";
  // A click respects m_interactable, which is the point here. SetIsOn(), used by other tests, sets
  // the state directly.
  home.toggle().OnPointerClick({});
  EXPECT_FALSE(home.nuts().IsUseNuts());

  // A toggle left on when the last nut goes is switched off.
  HomeScreen::User().SetNutsNum(1);
  home.screen.Frames(1);
  EXPECT_TRUE(home.toggle().m_interactable);
  home.toggle().OnPointerClick({});
  EXPECT_TRUE(home.nuts().IsUseNuts());
  HomeScreen::User().SetNutsNum(0);
  home.screen.Frames(1);
  EXPECT_FALSE(home.nuts().IsUseNuts());
  EXPECT_FALSE(home.toggle().m_interactable);

  HomeScreen::User().SetNutsNum(2);
  home.nuts().m_isInputEnable = false;  // a sleep runs
  home.screen.Frames(1);
  EXPECT_FALSE(home.toggle().m_interactable);
  home.nuts().m_isInputEnable = true;
  home.screen.Frames(1);
  EXPECT_TRUE(home.toggle().m_interactable);
}

// Ten minutes are worth 1000, and a nut adds half of that, so the bonus goes from 0 to 500 and
// back with the toggle.
TEST(NutsToggle, SwitchingItRecomputesTheBonusShowsTheNutStartButtonAndSounds) {
  Home home("2026-01-05T10:00:00", 3, 0, Ticks("2026-01-05T09:00:00"));
  game::BaseAnima& anima = home.screen.Display(30, 3, 0);
  home.screen.Get<engine::Slider>("SliderTimeLimit").SetValue(2);  // 10 minutes: 1000
  engine::GameObject* nutsStart = home.screen.Obj("TimerNutsStartButton");
  sound_calls::Clear();

  home.toggle().SetIsOn(true);
  EXPECT_EQ(anima.m_preBonusExp, 500u);
  EXPECT_TRUE(nutsStart->activeSelf());
  home.toggle().SetIsOn(false);
  EXPECT_EQ(anima.m_preBonusExp, 0u);
  EXPECT_FALSE(nutsStart->activeSelf());
  EXPECT_EQ(HomeScreen::SE(), (Names{"nuts_button", "nuts_button"}));

  home.toggle().SetIsOn(true);
  // The reset has to go through the same change as a switch by hand, or the nut start button would
  // stay visible with the toggle off.
  home.nuts().ResetNutsToggleButton();
  EXPECT_FALSE(home.nuts().IsUseNuts());
  EXPECT_FALSE(nutsStart->activeSelf());

  // During a sleep the slider is hidden: the toggle changes nothing else and is silent.
  home.screen.Obj("SliderTimeLimit")->SetActive(false);
  sound_calls::Clear();
  home.toggle().SetIsOn(true);
  // The toggle was reset above, so 0 means that nothing was recomputed. A recomputation would give
  // 500 again.
  EXPECT_EQ(anima.m_preBonusExp, 0u);
  EXPECT_FALSE(nutsStart->activeSelf());
  EXPECT_EQ(HomeScreen::SE(), Names{});
}

// The controls are started alone so that the first call comes while the effects are still loading.
// That call is dropped, not queued: no child turns up for it later.
TEST(NutsEffects, StartEffectOnceLoadedReplacingTheLastOne) {
  Home home("2026-01-05T10:00:00", 3, 0, Ticks("2026-01-05T09:00:00"), HomeScreen::Controls::CONTROLS_ALONE);
  engine::GameObject* rootTemp = home.screen.Obj("RootTempObj");
  ASSERT_FALSE(home.nuts().IsNutsSelectEffectLoaded()) << "the loads finish in a later frame";
  home.nuts().PlayStartNutsEffect();
  EXPECT_EQ(rootTemp->childCount(), 0u) << "skipped while loading";

  ASSERT_TRUE(home.EffectsLoaded());
  home.nuts().PlayStartNutsEffect();
  home.nuts().PlayStartNutsEffect();
  // Both calls were made within one frame. The children are counted after a further frame, so that
  // a removal put off to the end of a frame is over.
  home.screen.Frames(1);
  ASSERT_EQ(rootTemp->childCount(), 1u);
  engine::GameObject* effect = rootTemp->FindChild("NutsSelectEffect");
  ASSERT_NE(effect, nullptr);
  // The same factor of 640 as for the drop effect: x is -80.64 and y is 184.96.
  EXPECT_FLOAT_EQ(effect->transform().position.x, -0.126f * 640.0f);
  EXPECT_FLOAT_EQ(effect->transform().position.y, 0.289f * 640.0f);
  EXPECT_EQ(effect->transform().scale, (engine::Vec2{1.8f, 1.8f}));

  // Without the holder the effect is left out, and the log says what the scene lacks.
  home.screen.world().Destroy(rootTemp);
  home.screen.Frames(1);
  engine::ScopedLogCapture log;
  home.nuts().PlayStartNutsEffect();
  EXPECT_TRUE(log.Contains("no \"RootTempObj\" under \"MainGame\"")) << log.text();
}

}  // namespace
