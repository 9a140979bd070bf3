#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/world.h"
#include "game/game_module.h"
#include "game/story/hide_menu.h"
#include "support/test_world.h"

using game::HideMenu;
using State = game::HideMenu::State;

namespace {

// A panel resting at (0, -600) that shows at (0, -500), and the touch area that slides it in.
testing_support::TestEngine MenuWorld() {
  return testing_support::TestEngine(testing_support::Files{{"scenes/World.json", R"({"objects": [
        {"name": "Menu", "pos": [0, -600], "size": [300, 100], "components": [
          {"type": "HideMenu", "originalPosition": [0, -600], "movedPosition": [0, -500]}]},
        {"name": "Area", "pos": [0, 300], "size": [200, 200], "components": [
          {"type": "Image", "color": "#00000000"}, {"type": "HideMenuArea", "hideMenuObject": "Menu"}]}]})"}},
                                     [](engine::Engine& _e) { game::RegisterGameComponents(_e.registry()); });
}

// Frames of 1/64 s: every sum of them is exact, so the slide's steps fall on known frames.
constexpr float STEP = 1.0f / 64.0f;

struct Menu {
  testing_support::TestEngine te = MenuWorld();
  HideMenu* menu() { return te.world().Find("Menu")->GetComponent<HideMenu>(); }
  float y() { return te.world().Find("Menu")->transform().position.y; }
  void Frames(int _n) { te.Frames(_n, STEP); }
};

}  // namespace

TEST(HideMenu, CubicEasingIsACubicEaseIn) {
  struct Case {
    float t, b, c, d, want;
  };
  const Case cases[] = {
      {0.0f, 5.0f, 10.0f, 2.0f, 5.0f},  {1.0f, 5.0f, 10.0f, 2.0f, 6.25f}, {2.0f, 5.0f, 10.0f, 2.0f, 15.0f},
      {0.5f, 0.0f, -8.0f, 1.0f, -1.0f}, {0.3f, 2.0f, 4.0f, 0.0f, 6.0f},  // no duration: already there
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(HideMenu::CubicEasing(c.t, c.b, c.c, c.d), c.want) << c.t << "/" << c.d;
}

TEST(HideMenu, CreatedAtRestWithItsDefaultDurations) {
  Menu m;
  ASSERT_TRUE(m.te.initialized()) << m.te.initError();
  EXPECT_EQ(m.menu()->state, State::kNone);
  EXPECT_FLOAT_EQ(m.menu()->animeDuration, 0.1f);
  EXPECT_FLOAT_EQ(m.menu()->showDuration, 1.0f);
  m.Frames(10);
  EXPECT_EQ(m.menu()->state, State::kNone);
  EXPECT_FLOAT_EQ(m.y(), -600.0f);
}

// With the default durations: shown after 0.1 s, held 1 s, back 0.1 s later. At 1/64 s a frame
// the 0.1 s slides take 7 frames and the 1 s hold 64.
TEST(HideMenu, SlidesInHoldsAndSlidesBackOnTime) {
  Menu m;
  ASSERT_TRUE(m.te.initialized()) << m.te.initError();
  m.menu()->PlayAnimation();
  struct Case {
    int frame;  // frames since the press
    State state;
    float y;  // NAN: between the two places
  };
  const Case cases[] = {
      {1, State::kIn, NAN},        {6, State::kIn, NAN},        {7, State::kShow, -500.0f}, {40, State::kShow, -500.0f},
      {70, State::kShow, -500.0f}, {71, State::kOut, -500.0f},  {72, State::kOut, NAN},     {77, State::kOut, NAN},
      {78, State::kNone, -600.0f}, {90, State::kNone, -600.0f},
  };
  int frame = 0;
  float last = -600.0f;
  for (const Case& c : cases) {
    while (frame < c.frame) {
      m.Frames(1);
      ++frame;
    }
    EXPECT_EQ(m.menu()->state, c.state) << "frame " << c.frame;
    if (std::isnan(c.y)) {
      EXPECT_GT(m.y(), -600.0f) << "frame " << c.frame;
      EXPECT_LT(m.y(), -500.0f) << "frame " << c.frame;
    } else {
      EXPECT_FLOAT_EQ(m.y(), c.y) << "frame " << c.frame;
    }
    if (c.state == State::kIn) {
      EXPECT_GT(m.y(), last) << "frame " << c.frame;  // moving out of rest
    }
    last = m.y();
  }
  // The ease-in: the first step of the slide in covers (1/64 / 0.1)^3 of the way.
  m.menu()->PlayAnimation();
  m.Frames(1);
  EXPECT_NEAR(m.y(), -600.0f + 100.0f * std::pow(STEP / 0.1f, 3.0f), 1e-3f);
}

TEST(HideMenu, APressWhileShownDoesNotLengthenTheShowing) {
  Menu m;
  ASSERT_TRUE(m.te.initialized()) << m.te.initError();
  m.menu()->PlayAnimation();
  m.Frames(40);
  ASSERT_EQ(m.menu()->state, State::kShow);
  const float timer = m.menu()->deltaTime;
  m.menu()->PlayAnimation();
  EXPECT_EQ(m.menu()->state, State::kShow);
  EXPECT_FLOAT_EQ(m.menu()->deltaTime, timer);
  m.Frames(31);
  EXPECT_EQ(m.menu()->state, State::kOut);  // frame 71, as without the second press
}

TEST(HideMenu, APressWhileSlidingBackTurnsAroundFromWhereItIs) {
  Menu m;
  ASSERT_TRUE(m.te.initialized()) << m.te.initError();
  m.menu()->PlayAnimation();
  m.Frames(74);  // three frames into the slide back
  ASSERT_EQ(m.menu()->state, State::kOut);
  const float y = m.y();
  ASSERT_GT(y, -600.0f);
  ASSERT_LT(y, -500.0f);
  m.menu()->PlayAnimation();
  EXPECT_EQ(m.menu()->state, State::kIn);
  m.Frames(1);
  EXPECT_GT(m.y(), y);  // on its way out again, not from the resting place
  m.Frames(3);
  EXPECT_EQ(m.menu()->state, State::kShow);
  EXPECT_FLOAT_EQ(m.y(), -500.0f);
}

TEST(HideMenuArea, APressOrADragOnTheAreaSlidesTheMenuIn) {
  for (const bool drag : {false, true}) {
    Menu m;
    ASSERT_TRUE(m.te.initialized()) << m.te.initError();
    engine::Input& input = m.te.engine().input();
    const engine::Vec2 centre{360.0f, 640.0f + 300.0f};
    if (drag) {
      // A finger that lands beside the area does nothing; one that presses it and drags does.
      input.FingerDown(0, {360.0f, 100.0f});
      m.Frames(1);
      input.FingerUp(0);
      m.Frames(1);
      EXPECT_EQ(m.menu()->state, State::kNone);
      input.FingerDown(0, centre);
      m.Frames(1);
      m.menu()->state = State::kNone;  // forget the press: only the drag counts now
      input.FingerMove(0, {centre.x + 40.0f, centre.y});
      m.Frames(1);
    } else {
      input.FingerDown(0, centre);
      m.Frames(1);
    }
    EXPECT_EQ(m.menu()->state, State::kIn) << (drag ? "drag" : "press");
    input.FingerUp(0);
    m.Frames(1);
  }
}
