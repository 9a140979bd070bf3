/*
 * Drives the box scene in a test world and checks its entry, first-visit help, music, model,
 * atlases and rarity image. BoxScene enters the scene with a given list of animas, or is only
 * booted where a test prepares its own start. The tests then tap or change scenes, let frames pass
 * so the components can update, and read the menu's state, BoxMenuResources and the global
 * utilities.
 */
#include <gtest/gtest.h>

#include "box/box_scene.h"
#include "game/anima/base_anima.h"
#include "game/save/user_event_flag_data.h"
#include "game/scenes/fotter_ui.h"
#include "game/scenes/game_utility.h"
#include "game/sound/sound_manager.h"

using game::BoxMenu;
using testing_support::BoxScene;

TEST(BoxMenu, PreBuildWaitsForTheHandOverAndTheFooterThenFadesInWithInputOn) {
  BoxScene box;
  ASSERT_TRUE(box.Enter({{.animaID = 30}}, 0));
  BoxMenu* menu = box.boxMenu();
  EXPECT_EQ(menu->m_sceneState, BoxMenu::SceneState::FREE);
  EXPECT_EQ(menu->m_sceneSubState, BoxMenu::SceneSubState::BUILD);
  EXPECT_TRUE(game::GameUtility::IsInputEnable());
  engine::GameObject* fotter = box.w().Find("FotterUI");
  EXPECT_EQ(fotter->GetComponent<game::FotterUI>()->GetNowIconType(), game::FotterUI::IconType::BOX);
  EXPECT_TRUE(box.w().Find("BoxMenu")->GetComponent<game::SceneSetup>()->IsSetupEnd());
  EXPECT_TRUE(game::BoxMenuResources::IsInitialized());
  EXPECT_EQ(game::BoxMenuResources::LoadedAtlasCount(), 4u);
  EXPECT_NE(game::BoxMenuResources::FindIcon("setcursor"), nullptr);
  EXPECT_NE(game::BoxMenuResources::FindIcon("rarity_05"), nullptr);
}

TEST(BoxMenu, WithoutTheHandOverTheScenesStaysInItsPreBuild) {
  BoxScene box;
  ASSERT_TRUE(box.world().Boot());
  engine::GameObject* root = box.w().CreateObject("BoxMenu");
  auto* menu = root->AddComponent<BoxMenu>();
  box.world().Frames(30);
  EXPECT_EQ(menu->m_sceneState, BoxMenu::SceneState::PRE_BUILD);
  EXPECT_EQ(menu->m_sceneSubState, BoxMenu::SceneSubState::BUILD);
  // SceneSetup is the hand-over that the first thirty frames lacked. Adding it moves the sub state
  // from BUILD to BUILD_WAIT, where the missing footer holds it.
  root->AddComponent<game::SceneSetup>();
  box.world().Frames(30);
  EXPECT_EQ(menu->m_sceneSubState, BoxMenu::SceneSubState::BUILD_WAIT) << "no footer here";
}

// The first visit shows the two help windows, then sets and saves the flag; later visits go
// straight to free play.
TEST(BoxMenu, TheFirstVisitHelpShowsOnceAndEndsInFreePlay) {
  BoxScene box;
  ASSERT_TRUE(box.Enter({{.animaID = 30}, {.animaID = 10}}, 0, /*_helpSeen=*/false));
  BoxMenu* menu = box.boxMenu();
  EXPECT_EQ(menu->m_sceneState, BoxMenu::SceneState::TUTORIAL);
  box.world().Frames(40);
  EXPECT_EQ(BoxScene::OpenWindowText(), game::GameDataUtility::SearchText("tutorial_first_box_1"));
  EXPECT_FALSE(box.world().Tap(box.CellName(1))) << "the window keeps the grid from the finger";
  ASSERT_TRUE(box.world().Tap("ButtonOK"));
  box.world().Frames(1);
  EXPECT_EQ(BoxScene::OpenWindowText(), game::GameDataUtility::SearchText("tutorial_first_box_2"));
  ASSERT_TRUE(box.world().Tap("ButtonOK"));
  box.world().Frames(1);
  EXPECT_EQ(BoxScene::OpenWindowText(), "");
  EXPECT_EQ(menu->m_sceneState, BoxMenu::SceneState::FREE);
  EXPECT_TRUE(game::GameDataUtility::IsUserEventFlagEnable(game::EventFlags::FirstTutorial_Box));
  // The same tap was refused while the window was open, so that refusal came from the window and
  // not from the cell.
  EXPECT_TRUE(box.world().Tap(box.CellName(1)));
  EXPECT_EQ(box.selectedHome(), 1u);

  // The flag reached the file: a fresh read of the flags knows it.
  game::EventFlag::Clear();
  game::UserEventFlagData reread;
  ASSERT_TRUE(reread.Initialize());
  ASSERT_TRUE(reread.Build());
  EXPECT_TRUE(reread.IsFlagEnable(game::EventFlags::FirstTutorial_Box));

  // Passing through MainGame makes this a new visit. Sixty frames is longer than the forty that
  // brought up the first help window, so an empty text means no window came.
  ASSERT_TRUE(box.world().Enter("MainGame"));
  ASSERT_TRUE(box.world().Enter("BoxMenu"));
  box.world().Frames(60);
  EXPECT_EQ(box.boxMenu()->m_sceneState, BoxMenu::SceneState::FREE);
  EXPECT_EQ(BoxScene::OpenWindowText(), "");
}

TEST(BoxMenu, TheHomeMusicOfTheHourStartsAtOnceUnlessItPlays) {
  struct Case {
    bool homePlaying;
    const char* playing;
    bool started;
  };
  // The three starts are home music already playing, another piece playing, and silence. Only the
  // first expects no PlayBGM call; its playing field is ignored, because the home name is known
  // only at run time.
  for (const Case c : {Case{true, "", false}, Case{false, "shop", true}, Case{false, "", true}}) {
    BoxScene box;
    ASSERT_TRUE(box.world().Boot());
    // The home music depends on the hour of the game's clock.
    const std::string home = game::GameUtility::GetNowTimeMainBGM();
    const std::string playing = c.homePlaying ? home : c.playing;
    if (!playing.empty()) game::SoundManager::PlayBGM(playing, 0.0f, 0.0f);
    box.world().Frames(1);
    // Drops the calls recorded so far, so the piece started by the test itself is not counted as
    // one started by the scene.
    sound_calls::Clear();
    ASSERT_TRUE(box.world().Enter("BoxMenu"));
    // The music player starts its piece on its next update.
    box.world().Frames(2);
    const auto started = sound_calls::Of("PlayBGM");
    if (c.started) {
      EXPECT_EQ(started, (std::vector<sound_calls::Call>{{.op = "PlayBGM", .name = home}})) << playing;
    } else {
      EXPECT_TRUE(started.empty()) << playing;
    }
    EXPECT_TRUE(game::SoundManager::IsPlayBGM(home));
  }
}

// Leaving the box takes its model and its atlases with it.
TEST(BoxMenu, LeavingFreesTheModelAndTheAtlases) {
  BoxScene box;
  ASSERT_TRUE(box.Enter({{.animaID = 30}, {.animaID = 10}}, 1));
  box.world().Frames(2);
  // A weak reference does not keep the model alive. It is checked as set before leaving, so an
  // empty one afterwards means the object is gone.
  engine::Weak<engine::GameObject> model = box.manager()->m_boxAnimaModel.Get();
  ASSERT_TRUE(model);
  ASSERT_TRUE(box.world().Enter("EggShop"));
  box.world().Frames(2);
  EXPECT_FALSE(model) << "the box's model went with the box";
  EXPECT_FALSE(game::BoxMenuResources::IsInitialized());
  EXPECT_EQ(game::BoxMenuResources::LoadedAtlasCount(), 0u);
  EXPECT_EQ(game::BoxMenuResources::FindIcon("setcursor"), nullptr);
}

// A model left by the scene before (a jump without the footer) makes way for the box's own.
TEST(BoxMenu, TheBoxShowsOnlyItsOwnModel) {
  BoxScene box;
  ASSERT_TRUE(box.world().Boot());
  // This test enters the scenes by name, so it sets the help flag itself; without it the box would
  // open with its help windows.
  game::GameDataUtility::SetUserEventFlagEnable(game::EventFlags::FirstTutorial_Box, true);
  game::GameDataUtility::SetTutorialState(game::TutorialState::MAIN_HELP_WIN_END);
  const uint32_t a = game::GameDataUtility::AddUserAnima(30, 4);
  const uint32_t b = game::GameDataUtility::AddUserAnima(10, 4);
  game::GameDataUtility::GetUserData()->SetSelectUserAnimaID(a);
  ASSERT_TRUE(box.world().Enter("MainGame"));
  box.world().Frames(5);
  // The selection changes between the two scenes, so the model left by MainGame belongs to a and
  // the ID check below can tell it from the box's own.
  game::GameDataUtility::GetUserData()->SetSelectUserAnimaID(b);
  ASSERT_TRUE(box.world().Enter("BoxMenu"));
  box.world().Frames(5);
  const game::BaseAnima* shown = game::GameUtility::SearchDisplayAnimaInfo();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->userAnimaID, b);
  int models = 0;
  // Counts active root objects by name. A leftover model would bring the sum to 2 even if the
  // search above found the right one.
  for (const auto& root : box.w().worldScene().roots()) models += root->name() == "AnimaObj" && root->activeInHierarchy() ? 1 : 0;
  EXPECT_EQ(models, 1);
}

TEST(BoxAnimaRare, ShowsTheRaritySpriteOfTheShownAnimaAndNothingBeforeOne) {
  BoxScene box;
  // Index 9 lies past the two animas, so none is shown on entry and the image stays without a
  // sprite until a cell is tapped.
  ASSERT_TRUE(box.Enter({{.animaID = 62}, {.animaID = 10}}, 9));
  engine::Image* image = box.Under("AnimaRare")->GetComponent<engine::Image>();
  box.world().Frames(2);
  EXPECT_EQ(image->m_spriteRef, nullptr) << "nothing shown yet";
  EXPECT_EQ(image->m_color.a, 0.0f);
  ASSERT_TRUE(box.world().Tap(box.CellName(0)));
  box.world().Frames(2);
  EXPECT_EQ(image->m_sprite, "rarity_04");
  EXPECT_EQ(image->m_color.a, 1.0f);
  EXPECT_EQ(box.Under("AnimaRare")->GetComponent<game::BoxAnimaRare>()->m_rare, 4u);
}
