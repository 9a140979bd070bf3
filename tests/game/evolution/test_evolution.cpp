#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "evolution/evolution_scene.h"
#include "game/anima/base_anima.h"
#include "game/save/user_anima_record_data.h"
#include "game/scenes/fade_ctrl.h"
#include "game/sound/sound_manager.h"

using game::Evolution;
using game::TutorialState;
using testing_support::EvolutionScene;

namespace {

constexpr float FRAME = 1.0f / 60.0f;

const char* const SHOW_SOUNDS[] = {"evolve_1", "evolve_2", "evolve_3", "complete_evolve"};

bool IsShowSound(const std::string& _name) {
  return std::find(std::begin(SHOW_SOUNDS), std::end(SHOW_SOUNDS), _name) != std::end(SHOW_SOUNDS);
}

engine::GameObject* RootOf(const engine::Weak<game::BaseAnima>& _anima) {
  return _anima.Get() ? _anima.Get()->GetAnimaRootObj() : nullptr;
}

std::string WinText(game::MsgWin* _win) {
  return _win && _win->m_RefWinTextComp.Get() ? _win->m_RefWinTextComp.Get()->text() : std::string();
}

// Every object of that name in the loaded scenes, active or not.
int CountNamed(engine::World& _w, const std::string& _name) {
  int n = 0;
  for (const auto& scene : _w.scenes()) {
    for (const auto& root : scene->roots()) {
      if (root->name() == _name) ++n;
      if (root->FindDescendant(_name, true)) ++n;
    }
  }
  return n;
}

// What the frames of the show looked like at each of its sounds.
struct ShowMoment {
  float time = 0.0f;  // game time since the answer
  bool isSrcActive = false;
  bool isDstActive = false;
  bool isDstSelectMot = false;
  bool isEffect = false;
  std::string bgm;
};

}  // namespace

// A yes: the data changes at once, then the four sounds come at their times with the old form
// leaving, the new one arriving with its selection motion inside the effect, the music stopping;
// the result text names both species, the first evolution's two texts follow, and home opens.
TEST(EvolutionScene, AConfirmedEvolutionPlaysTheTimedShowAndGoesHome) {
  EvolutionScene scene;
  ASSERT_TRUE(scene.Prepare(30, 16, TutorialState::MAIN_HELP_WIN_END));
  ASSERT_TRUE(scene.Open());
  Evolution* evo = scene.evolution();
  ASSERT_EQ(evo->m_sceneState, Evolution::SceneState::EVOLVE);
  EXPECT_EQ(evo->m_srcAnimaID, 30u);
  EXPECT_EQ(evo->m_dstAnimaID, 31u);
  EXPECT_EQ(evo->m_userAnimaID, static_cast<int32_t>(scene.userAnimaID()));
  ASSERT_NE(RootOf(evo->m_RefSrcAnima), nullptr);
  ASSERT_NE(RootOf(evo->m_RefDstAnima), nullptr);
  EXPECT_EQ(scene.w().Find("SrcAnima"), RootOf(evo->m_RefSrcAnima));
  EXPECT_FALSE(RootOf(evo->m_RefDstAnima)->activeSelf());
  EXPECT_EQ(scene.w().Find("AnimaObj"), nullptr);  // never taken for the home's displayed anima
  EXPECT_EQ(evo->m_RefSrcAnima.Get()->m_motState, game::AnimaMotState::EVOLVE);
  EXPECT_EQ(game::SoundManager::GetInstance().CurrentMusicName(), "evolution");

  // The question comes 1 + 3 s after the set-up.
  int framesToConfirm = 0;
  while (!game::GameUtility::GetMsgWinYesNo()->IsOpen() && framesToConfirm < 600) {
    scene.world().Frames(1);
    ++framesToConfirm;
  }
  EXPECT_NEAR(framesToConfirm * FRAME, 4.0f, 2 * FRAME);
  EXPECT_EQ(WinText(game::GameUtility::GetMsgWinYesNo()), game::GameDataUtility::SearchText("main_evolve_confirm_msg"));
  EXPECT_EQ(scene.owned()->animaID, 30u);

  sound_calls::Clear();
  ASSERT_TRUE(scene.world().Tap("ButtonYes"));
  EXPECT_TRUE(evo->isConfirmed());
  EXPECT_EQ(scene.owned()->animaID, 31u);
  EXPECT_EQ(scene.owned()->level, 16u);
  EXPECT_TRUE(game::GameDataUtility::GetUserAnimaRecordData()->IsExistsAnimaData(31));
  EXPECT_EQ(game::GameDataUtility::GetUserNutsNum(), game::GameDef::FIRST_GIVE_NUTS_NUM);
  EXPECT_EQ(game::GameDataUtility::GetTutorialState(), TutorialState::NUTS_ENABLE_END);
  EXPECT_NE(evo->effectObj(), nullptr);

  std::map<std::string, ShowMoment> moments;
  float time = 0.0f;
  size_t heard = 0;
  while (!game::GameUtility::GetMsgWinOK()->IsOpen() && time < 20.0f) {
    scene.world().Frames(1);
    time += FRAME;
    const auto calls = sound_calls::Of("PlaySE");
    for (; heard < calls.size(); ++heard) {
      if (!IsShowSound(calls[heard].name)) continue;
      ASSERT_FALSE(moments.contains(calls[heard].name)) << calls[heard].name << " played twice";
      const game::BaseAnima* dst = evo->m_RefDstAnima.Get();
      moments[calls[heard].name] = {.time = time,
                                    .isSrcActive = RootOf(evo->m_RefSrcAnima)->activeSelf(),
                                    .isDstActive = RootOf(evo->m_RefDstAnima)->activeSelf(),
                                    .isDstSelectMot = dst && dst->m_isSelectMot,
                                    .isEffect = evo->effectObj() != nullptr && evo->effectObj()->activeSelf(),
                                    .bgm = game::SoundManager::GetInstance().CurrentMusicName()};
    }
  }
  ASSERT_EQ(moments.size(), 4u);
  const ShowMoment& e1 = moments["evolve_1"];
  const ShowMoment& e2 = moments["evolve_2"];
  const ShowMoment& e3 = moments["evolve_3"];
  const ShowMoment& done = moments["complete_evolve"];
  struct Gap {
    const char* what;
    float from, to, expected;
  };
  for (const Gap& g :
       {Gap{"answer to evolve_1", 0.0f, e1.time, 2 * FRAME}, Gap{"evolve_1 to evolve_2", e1.time, e2.time, 1.45f},
        Gap{"evolve_2 to evolve_3", e2.time, e3.time, 2.69f}, Gap{"evolve_3 to complete_evolve", e3.time, done.time, 3.5f},
        Gap{"complete_evolve to the result", done.time, time, 3.5f}}) {
    EXPECT_NEAR(g.to - g.from, g.expected, 2 * FRAME) << g.what;
  }
  EXPECT_NEAR(e3.time - e1.time, 1.45f + 2.69f, 2 * FRAME);
  EXPECT_TRUE(e1.isSrcActive && !e1.isDstActive && e1.isEffect);
  EXPECT_TRUE(!e2.isSrcActive && !e2.isDstActive && e2.isEffect);
  EXPECT_TRUE(!e3.isSrcActive && e3.isDstActive && e3.isDstSelectMot && e3.isEffect);
  EXPECT_TRUE(done.isDstActive && !done.isEffect);
  EXPECT_EQ(e3.bgm, "evolution");
  EXPECT_EQ(done.bgm, "");

  ASSERT_TRUE(game::GameUtility::GetMsgWinOK()->IsOpen());
  EXPECT_EQ(WinText(game::GameUtility::GetMsgWinOK()), "Congratulations!\nSproutle evolved into Leafurr!");
  ASSERT_TRUE(scene.world().Tap("ButtonOK"));
  for (const char* id : {"tutorial_first_evolve_1", "tutorial_first_evolve_2"}) {
    ASSERT_TRUE(scene.world().FramesUntil([] { return game::GameUtility::GetMsgWinOK()->IsOpen(); }, 60));
    EXPECT_EQ(WinText(game::GameUtility::GetMsgWinOK()), game::GameDataUtility::SearchText(id));
    ASSERT_TRUE(scene.world().Tap("ButtonOK"));
  }
  ASSERT_TRUE(scene.UntilHome());
  EXPECT_EQ(CountNamed(scene.w(), "SrcAnima"), 0);
  EXPECT_EQ(CountNamed(scene.w(), "DstAnima"), 0);
  EXPECT_EQ(CountNamed(scene.w(), "FX_Evolution"), 0);
  EXPECT_EQ(scene.owned()->animaID, 31u);
}

// A no: nothing of the player's data changes, no show, and after 2 s the screen fades out
// and the home scene comes back.
TEST(EvolutionScene, ADeclinedEvolutionChangesNothingAndGoesHome) {
  EvolutionScene scene;
  ASSERT_TRUE(scene.Prepare(30, 16, TutorialState::MAIN_HELP_WIN_END));
  game::GameDataUtility::SetUserNutsNum(0);
  ASSERT_TRUE(scene.Open());
  ASSERT_TRUE(scene.UntilConfirm());
  const int userSaves = game::GameDataUtility::GetUserData()->saveCount();
  sound_calls::Clear();
  ASSERT_TRUE(scene.world().Tap("ButtonNo"));
  Evolution* evo = scene.evolution();
  EXPECT_EQ(evo->answer(), game::MsgWinResultID::NO);
  EXPECT_FALSE(evo->isEvolved());
  game::FadeCtrl* fade = game::GameUtility::GetFadeCtrl();
  scene.world().Frames(static_cast<int>(2.0f / FRAME) - 4);
  EXPECT_NE(fade->m_type, game::FadeType::FADE_OUT);
  scene.world().Frames(6);
  EXPECT_EQ(fade->m_type, game::FadeType::FADE_OUT);
  // Up to the hand-over the player record was not written (home has its own saves).
  EXPECT_EQ(game::GameDataUtility::GetUserData()->saveCount(), userSaves);
  ASSERT_TRUE(scene.UntilHome());

  for (const auto& call : sound_calls::Of("PlaySE")) EXPECT_FALSE(IsShowSound(call.name)) << call.name;
  EXPECT_EQ(scene.owned()->animaID, 30u);
  EXPECT_EQ(scene.owned()->level, 16u);
  EXPECT_FALSE(game::GameDataUtility::GetUserAnimaRecordData()->IsExistsAnimaData(31));
  EXPECT_EQ(game::GameDataUtility::GetUserNutsNum(), 0u);
  EXPECT_EQ(game::GameDataUtility::GetTutorialState(), TutorialState::MAIN_HELP_WIN_END);
  EXPECT_EQ(CountNamed(scene.w(), "SrcAnima"), 0);
  EXPECT_EQ(CountNamed(scene.w(), "DstAnima"), 0);
}

// Opened for an anima with nothing to evolve into, the scene asks nothing, changes nothing and
// takes the player home.
TEST(EvolutionScene, AnAnimaThatCannotEvolveIsTakenHomeUnchanged) {
  for (const uint32_t level : {15u, 16u}) {
    SCOPED_TRACE("level " + std::to_string(level));
    EvolutionScene scene;
    ASSERT_TRUE(scene.Prepare(30, level));
    const int32_t id = level == 15 ? static_cast<int32_t>(scene.userAnimaID()) : 99;  // too low, or no such anima
    ASSERT_TRUE(scene.Open(id));
    EXPECT_TRUE(scene.evolution()->isCancelled());
    EXPECT_EQ(CountNamed(scene.w(), "SrcAnima"), 0);
    ASSERT_TRUE(scene.UntilHome());
    EXPECT_FALSE(game::GameUtility::GetMsgWinYesNo()->IsOpen());
    EXPECT_EQ(scene.owned()->animaID, 30u);
    EXPECT_FALSE(game::GameDataUtility::GetUserAnimaRecordData()->IsExistsAnimaData(31));
  }
}

// Both anima belong to the scene: a scene left by another way (a debug jump) takes them along.
TEST(EvolutionScene, BothAnimaLeaveWithTheScene) {
  EvolutionScene scene;
  ASSERT_TRUE(scene.Prepare(30, 16));
  ASSERT_TRUE(scene.Open());
  ASSERT_EQ(CountNamed(scene.w(), "SrcAnima"), 1);
  ASSERT_EQ(CountNamed(scene.w(), "DstAnima"), 1);
  ASSERT_TRUE(scene.world().Enter("BoxMenu"));
  EXPECT_EQ(CountNamed(scene.w(), "SrcAnima"), 0);
  EXPECT_EQ(CountNamed(scene.w(), "DstAnima"), 0);
}
