#include <gtest/gtest.h>

#include "engine/files.h"
#include "engine/log.h"
#include "sleep/home_scene.h"

using game::MainGame;
using testing_support::HomeScene;

namespace {

bool OptionShown(HomeScene& _home) {
  engine::GameObject* option = _home.Under("MainUICanvas", "RootOption");
  return option && option->activeSelf();
}

}  // namespace

// The option button opens the option panel on the free screen only: not while the first help
// is up, not during a sleep.
TEST(MainGame, TheOptionButtonWorksOnTheFreeScreenOnly) {
  {
    HomeScene home;
    ASSERT_TRUE(home.Enter(30, 4, game::TutorialState::PROLOGUE_END));
    ASSERT_EQ(home.mainGame()->m_sceneState, MainGame::SceneState::TUTORIAL);
    sound_calls::Clear();
    home.mainGame()->OnOptionButton();
    EXPECT_FALSE(OptionShown(home));
    EXPECT_TRUE(sound_calls::Of("PlaySE").empty());
  }
  HomeScene home;
  ASSERT_TRUE(home.Enter(30, 4));
  MainGame* main = home.mainGame();
  ASSERT_EQ(main->m_sceneState, MainGame::SceneState::FREE);
  sound_calls::Clear();
  main->OnOptionButton();
  EXPECT_TRUE(OptionShown(home));
  EXPECT_EQ(sound_calls::Of("PlaySE"), (std::vector<sound_calls::Call>{{.op = "PlaySE", .name = "enter"}}));
  main->OnOptionCloseButton();
  EXPECT_FALSE(OptionShown(home));

  main->BeginSleep();
  home.world().Frames(3);
  ASSERT_EQ(main->m_sceneState, MainGame::SceneState::SLEEP);
  main->OnOptionButton();
  EXPECT_FALSE(OptionShown(home));
}

// The start-up benchmark times the boot to the line the home scene logs on the first frame it
// takes input: written once when the pre-build ends on the free screen, and not while the first
// help still holds the player.
TEST(MainGame, LogsOnceWhenTheHomeSceneFirstTakesInput) {
  const std::string line = "MainGame: the home scene takes input";
  struct Case {
    game::TutorialState tutorial;
    MainGame::SceneState state;
    size_t lines;
  };
  for (const Case& c : {Case{game::TutorialState::MAIN_HELP_WIN_END, MainGame::SceneState::FREE, 1},
                        Case{game::TutorialState::NONE, MainGame::SceneState::TUTORIAL, 0}}) {
    engine::ScopedLogCapture log;
    HomeScene home;
    ASSERT_TRUE(home.Enter(30, 4, c.tutorial));
    home.world().Frames(30);
    EXPECT_EQ(home.mainGame()->m_sceneState, c.state);
    size_t count = 0;
    for (size_t at = log.text().find(line); at != std::string::npos; at = log.text().find(line, at + 1)) ++count;
    EXPECT_EQ(count, c.lines) << static_cast<int>(c.tutorial) << "\n" << log.text();
  }
}

// Starting a sleep outside the free screen is a mistake of the caller: reported, and nothing
// changes.
TEST(MainGame, BeginSleepOutsideTheFreeStateChangesNothing) {
  HomeScene home;
  ASSERT_TRUE(home.Enter(30, 4, game::TutorialState::NONE));
  MainGame* main = home.mainGame();
  ASSERT_EQ(main->m_sceneState, MainGame::SceneState::TUTORIAL);
  engine::ScopedLogCapture log;
  EXPECT_FALSE(main->CanSleep());
  main->BeginSleep();
  EXPECT_TRUE(log.Contains("assertion failed: [MainGame] BeginSleep")) << log.text();
  EXPECT_EQ(main->m_sceneState, MainGame::SceneState::TUTORIAL);
}

// The sleep steps of a whole sleep, one frame each where they act at once.
TEST(MainGame, ASleepWalksItsStatesInOrder) {
  HomeScene home;
  ASSERT_TRUE(home.Enter(30, 4));
  MainGame* main = home.mainGame();
  home.Under("MainUICanvas", "SliderTimeLimit")->GetComponent<engine::Slider>()->SetValue(1.0f);
  // A failed sleep saves nothing: neither record is written from here on.
  const std::string saveDir = home.world().engine().folders().writable + "/Save/";
  const auto read = [&](const char* _file) { return engine::ReadWholeFile(saveDir + _file, nullptr, 1 << 20).value_or(""); };
  const std::string userBefore = read("cpt_j_user_data.bin");
  const std::string boxBefore = read("j_cpt_user_anima_box_data.bin");
  ASSERT_FALSE(userBefore.empty());
  ASSERT_FALSE(boxBefore.empty());
  const int userSaves = game::GameDataUtility::GetUserData()->saveCount();
  main->BeginSleep();
  EXPECT_EQ(main->m_sleepState, MainGame::SleepState::INITIALIZE);
  home.world().Frames(1);
  EXPECT_EQ(main->m_sleepState, MainGame::SleepState::READY);
  home.world().Frames(1);
  EXPECT_EQ(main->m_sleepState, MainGame::SleepState::MAIN);
  EXPECT_TRUE(home.w().Find("MainGame")->GetComponent<game::SleepManager>()->IsSleeping());
  EXPECT_NE(home.Find("SleepLightCover"), nullptr);
  EXPECT_NE(home.Find("Spot Light_Sleep"), nullptr);
  EXPECT_EQ(home.Find("Directional Light_main"), nullptr);
  main->EndSleep();  // the player woke it
  home.world().Frames(1);
  EXPECT_EQ(main->m_sleepState, MainGame::SleepState::RESULT);
  home.world().Frames(1);
  EXPECT_EQ(main->m_sleepState, MainGame::SleepState::RESULT_MSGWIN_WAIT);
  engine::GameObject* failure = home.Find("MsgWinFailure");
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(home.Find("MsgWinSuccess"), nullptr);
  failure->GetComponent<game::MsgWin>()->SetResultID(game::MsgWinResultID::OK);
  home.world().Frames(1);
  EXPECT_EQ(main->m_sleepState, MainGame::SleepState::LEAVE);
  EXPECT_EQ(home.Find("SleepLightCover"), nullptr);
  EXPECT_NE(home.Find("Directional Light_main"), nullptr);
  home.world().Frames(1);
  EXPECT_EQ(main->m_sleepState, MainGame::SleepState::LEAVE_WAIT);
  ASSERT_TRUE(home.world().FramesUntil([&] { return main->m_sleepState == MainGame::SleepState::NONE; }, 120));
  EXPECT_EQ(main->m_sceneState, MainGame::SceneState::FREE);
  EXPECT_EQ(home.Under("MainUICanvas", "SliderTimeLimit")->GetComponent<engine::Slider>()->value(), 0.0f);
  EXPECT_EQ(game::GameDataUtility::GetUserData()->saveCount(), userSaves);
  EXPECT_EQ(read("cpt_j_user_data.bin"), userBefore);
  EXPECT_EQ(read("j_cpt_user_anima_box_data.bin"), boxBefore);
}
