#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/world.h"
#include "game/save/game_data_utility.h"
#include "game/save/user_data.h"
#include "game/scenes/scene_manager.h"
#include "game/sound/sound_manager.h"
#include "game/story/credit.h"
#include "scenes/shipped_world.h"

using game::Credit;
using testing_support::ShippedWorld;

namespace {

// The shipped credits, entered by the scene jump for a player with one anima.
class Credits {
 public:
  bool Enter() {
    if (!m_world.ok() || !m_world.Boot()) return false;
    game::GameDataUtility::SetTutorialState(game::TutorialState::NUTS_HELP_WIN_END);
    game::GameDataUtility::GetUserData()->SetSelectUserAnimaID(game::GameDataUtility::AddUserAnima(30, 4));
    // Entered, and past the free state's first frame, from which the panel scrolls.
    return m_world.Enter("Credit") && credit() &&
           m_world.FramesUntil([&] { return credit()->m_sceneSubState == Credit::SceneSubState::EXEC; }, 10);
  }
  Credit* credit() {
    engine::GameObject* root = m_world.world().Find("Credit");
    return root ? root->GetComponent<Credit>() : nullptr;
  }
  float panelY() { return m_world.world().Find("RootCredit")->transform().position.y; }
  // A quarter-second frame: the speeds times it are exact.
  void Frame() { m_world.engine().RunFrame(0.25f); }
  ShippedWorld& world() { return m_world; }

 private:
  ShippedWorld m_world;
};

}  // namespace

TEST(Credit, TheThanksAreOneLineNamingThePersonOnce) {
  EXPECT_EQ(Credit::SpecialThanksLines("Ann"), "Ann\n");
  EXPECT_EQ(std::string(Credit::SPECIAL_THANKS_NAME).find('\n'), std::string::npos);
}

TEST(Credit, SetsUpOnceThenScrollsUpFromOneScreenBelow) {
  Credits c;
  ASSERT_TRUE(c.Enter());
  Credit* credit = c.credit();
  EXPECT_EQ(credit->m_sceneState, Credit::SceneState::FREE);
  EXPECT_TRUE(game::SoundManager::IsPlayBGM("credit"));
  engine::GameObject* thanks = c.world().world().Find("SpecialThanksText");
  ASSERT_NE(thanks, nullptr);
  EXPECT_EQ(thanks->GetComponent<engine::Text>()->text(), Credit::SpecialThanksLines(Credit::SPECIAL_THANKS_NAME));
  // Not scrolled more than a few frames' worth yet: it started one screen below its place.
  EXPECT_LE(credit->m_fScrollY, -engine::LOGICAL_SCREEN_HEIGHT + 3.0f * credit->SCROLL_SPD / 60.0f);
  EXPECT_GE(credit->m_fScrollY, -engine::LOGICAL_SCREEN_HEIGHT);
}

// Held, the panel moves at SCROLL_ON_TOUCH_SPD; released, at SCROLL_SPD again. The screen's y
// points down, so the panel sits at minus the scroll.
TEST(Credit, HoldingTheScreenScrollsFaster) {
  Credits c;
  ASSERT_TRUE(c.Enter());
  Credit* credit = c.credit();
  credit->m_fScrollY = -1000.0f;
  struct Case {
    bool hold;
    float scroll;  // after the frame
  };
  const Case cases[] = {
      {false, -1000.0f + 0.25f * credit->SCROLL_SPD},
      {true, -1000.0f + 0.25f * (credit->SCROLL_SPD + credit->SCROLL_ON_TOUCH_SPD)},
      {true, -1000.0f + 0.25f * (credit->SCROLL_SPD + 2.0f * credit->SCROLL_ON_TOUCH_SPD)},
      {false, -1000.0f + 0.25f * (2.0f * credit->SCROLL_SPD + 2.0f * credit->SCROLL_ON_TOUCH_SPD)},
  };
  ASSERT_GT(credit->SCROLL_ON_TOUCH_SPD, credit->SCROLL_SPD);
  engine::Input& input = c.world().engine().input();
  for (const Case& k : cases) {
    if (k.hold && !credit->m_isScreenTouchHold) input.FingerDown(0, {360.0f, 640.0f});
    if (!k.hold && credit->m_isScreenTouchHold) input.FingerUp(0);
    c.Frame();
    EXPECT_EQ(credit->m_isScreenTouchHold, k.hold);
    EXPECT_FLOAT_EQ(credit->m_fScrollY, k.scroll) << k.hold;
    EXPECT_FLOAT_EQ(c.panelY(), -k.scroll);
  }
}

// Past the end line the credits fade out, bring the home scene in and leave only once it is
// set up.
TEST(Credit, PastTheEndLineReturnsHome) {
  Credits c;
  ASSERT_TRUE(c.Enter());
  Credit* credit = c.credit();
  credit->m_fScrollY = credit->CREDIT_END_LINE - 0.25f * credit->SCROLL_SPD;
  c.Frame();
  EXPECT_EQ(credit->m_sceneState, Credit::SceneState::FREE);  // at the line, not past it
  c.Frame();
  EXPECT_EQ(credit->m_sceneState, Credit::SceneState::LEAVE);
  auto& w = c.world();
  bool bothLoaded = false;
  bool leftEarly = false;
  ASSERT_TRUE(w.FramesUntil(
      [&] {
        const auto names = w.world().ContentSceneNames();
        bothLoaded = bothLoaded || names.size() == 2;
        // The credits stay until the home scene reports its set-up.
        if (names == std::vector<std::string>{"MainGame"}) {
          const auto* setup = w.world().Find("MainGame")->GetComponent<game::SceneSetup>();
          leftEarly = !setup || !setup->IsSetupEnd();
          return true;
        }
        return false;
      },
      600));
  EXPECT_FALSE(leftEarly);
  EXPECT_TRUE(bothLoaded);
}
