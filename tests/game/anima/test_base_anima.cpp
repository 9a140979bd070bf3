// Growth rules and motions of a displayed anima, over small tables and a model of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>

#include "engine/animator.h"
#include "engine/log.h"
#include "game/anima/anima_utility.h"
#include "game/anima/base_anima.h"
#include "game/save/game_data_utility.h"
#include "game/save/user_anima_box_data.h"
#include "support/test_world.h"

namespace {

using game::AnimaPanelFrameType;
using game::BaseAnima;

// Curve 1: 100 EXP per level up to 10. Curve 2: level L needs 20 * L - 10 EXP (50 at 3, 70 at
// 4, 90 at 5), up to 20.
std::string ExpTable() {
  // Both curves have a row for their last level too, although no level follows it. Curve 2 ends
  // with 20 * 20 - 10 = 390.
  std::string rows;
  for (int level = 1; level <= 10; ++level) rows += "<info type=\"1\" level=\"" + std::to_string(level) + "\" exp=\"100\"/>";
  for (int level = 1; level <= 20; ++level) {
    rows += "<info type=\"2\" level=\"" + std::to_string(level) + "\" exp=\"" + std::to_string(20 * level - 10) + "\"/>";
  }
  return "<table name=\"exp\">" + rows + "</table>";
}

// Loads the game data from tables written by the test, so the expected numbers depend on nothing
// shipped. A change to a row below shifts the worked values in the tests that follow.
class GrowthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Species 1 uses curve 1, ends at level 10 and never evolves, which is what evolution level 0
    // means. Species 2 uses curve 2, ends at 20 and evolves at 16. Only species 2 enables idling;
    // for the other the attribute is left out and counts as off.
    data.Write("game_data/anima/anima_data.xml",
               "<table name=\"anima\">"
               "<info animaID=\"1\" name=\"Tenny\" type=\"2\" rare=\"1\" exp_type=\"1\" max_level=\"10\" evolution_level=\"0\"/>"
               "<info animaID=\"2\" name=\"Twen\" type=\"9\" rare=\"3\" exp_type=\"2\" max_level=\"20\" evolution_level=\"16\" "
               "evolution_anima_id=\"1\" is_idle_enable=\"true\"/>"
               "</table>");
    data.Write("game_data/anima/anima_exp_table.xml", ExpTable());
    data.Write("game_data/text_data.xml", "<table name=\"text\"/>");
    // Has to come after the writes, since it reads the tables from that folder.
    ASSERT_TRUE(game::GameDataUtility::CreateGDSInstance(data.path())) << game::GameDataUtility::GetLastError();
  }

  // The values are set after Initialize and straight on the component, so no owned record is
  // involved and any combination can be tried, even a level above the maximum.
  BaseAnima& Anima(uint32_t _animaID, uint32_t _level, uint32_t _exp, uint32_t _preExp = 0, uint32_t _preBonusExp = 0) {
    engine::GameObject* o = engine_.world().CreateObject("AnimaObj");
    auto* anima = o->AddComponent<BaseAnima>();
    anima->Initialize(o, _animaID);
    anima->m_level = _level;
    anima->m_exp = _exp;
    anima->m_preExp = _preExp;
    anima->m_preBonusExp = _preBonusExp;
    return *anima;
  }

  // Holds the game tables only. The engine has a data folder of its own, reached through
  // engine_.data().
  testing_support::TempDir data;
  testing_support::TestEngine engine_;
};

TEST_F(GrowthTest, PendingExperienceTurnsIntoLevels) {
  engine::ScopedLogCapture quiet;  // the case above the maximum level asks for a row that is not there
  struct Case {
    const char* what;
    uint32_t animaID, level, exp, preExp, preBonusExp;
    bool useBonus, useSimulate;
    uint32_t simulate;
    // The level reached and the experience left over at that level.
    std::pair<uint32_t, uint32_t> expected;
  };
  // Traced for the second case: 20 + 100 + 30 = 150, level 3 takes 50 and level 4 takes 70,
  // leaving 30, which is short of the 90 for level 5. In the first case 150 - 100 reaches level 10
  // and the remaining 50 is dropped. Plain 32-bit addition would turn 4294967295 + 1 into 0 and
  // leave the anima at level 3, so the sum has to saturate and carry it to 20.
  const Case cases[] = {
      {"the surplus beyond the maximum level is dropped", 1, 9, 0, 150, 0, false, false, 0, {10, 0}},
      {"several levels at once, with the bonus", 2, 3, 20, 100, 30, true, false, 0, {5, 30}},
      {"an exact requirement levels up with nothing left", 2, 3, 20, 100, 30, false, false, 0, {5, 0}},
      {"below the requirement the level stays", 2, 3, 20, 29, 0, false, false, 0, {3, 49}},
      {"exactly the requirement of one level", 2, 3, 20, 30, 0, false, false, 0, {4, 0}},
      {"the simulated amount replaces the pending one", 2, 3, 0, 1000, 0, false, true, 50, {4, 0}},
      {"the bonus is added to a simulated amount too", 2, 3, 0, 0, 20, true, true, 30, {4, 0}},
      {"at the maximum level nothing is gained", 1, 10, 0, 5000, 500, true, false, 0, {10, 0}},
      {"above the maximum level nothing is gained", 2, 25, 7, 90, 0, false, false, 0, {25, 0}},
      {"nothing pending", 2, 7, 33, 0, 0, true, false, 0, {7, 33}},
      {"experience at the 32-bit limit saturates instead of wrapping", 2, 3, 4294967295u, 1, 0, false, false, 0, {20, 0}},
      {"the bonus past the 32-bit limit saturates too", 2, 3, 4294967290u, 0, 10, true, false, 0, {20, 0}},
  };
  for (const Case& c : cases) {
    BaseAnima& a = Anima(c.animaID, c.level, c.exp, c.preExp, c.preBonusExp);
    // The pending amount and the bonus are read from the component; the simulated amount takes the
    // place of the pending one only when its flag is set.
    EXPECT_EQ(a.SimulateAddPreExp(c.useBonus, c.useSimulate, c.simulate), c.expected) << c.what;
    // The rule only looks: nothing on the component changes.
    EXPECT_EQ(std::tie(a.m_level, a.m_exp, a.m_preExp, a.m_preBonusExp), std::tie(c.level, c.exp, c.preExp, c.preBonusExp))
        << c.what;
  }
}

TEST_F(GrowthTest, NextLevelExpUsesTheCurrentLevelForZero) {
  BaseAnima& a = Anima(2, 4, 0);
  // Level 4 on curve 2: 20 * 4 - 10 = 70. Passing 3 gives 50, whatever the current level is.
  EXPECT_EQ(a.GetNextLevelExp(0), 70u);
  EXPECT_EQ(a.GetNextLevelExp(3), 50u);
  EXPECT_EQ(a.GetNextLevelExp(20), 390u);  // looked up although it is never needed
}

TEST_F(GrowthTest, AMissingExperienceRowIsReportedNamingTheCurve) {
  BaseAnima& a = Anima(1, 3, 0);
  engine::ScopedLogCapture log;
  // The result is 0, so a caller cannot treat it as a real requirement; the log tells which row
  // was asked for.
  EXPECT_EQ(a.GetNextLevelExp(11), 0u);
  EXPECT_TRUE(log.Contains("curve 1 has no row for level 11")) << log.text();
}

TEST_F(GrowthTest, FrameGradesByLevel) {
  // The pairs 9 and 10, 19 and 20, 49 and 50 stand on both sides of a limit. From 50 on the grade
  // no longer changes.
  const std::pair<uint32_t, AnimaPanelFrameType> cases[] = {
      {0, AnimaPanelFrameType::PLASTIC}, {9, AnimaPanelFrameType::PLASTIC},   {10, AnimaPanelFrameType::IRON},
      {19, AnimaPanelFrameType::IRON},   {20, AnimaPanelFrameType::COPPER},   {39, AnimaPanelFrameType::SILVER},
      {49, AnimaPanelFrameType::GOLD},   {50, AnimaPanelFrameType::PLATINUM}, {99, AnimaPanelFrameType::PLATINUM},
  };
  for (const auto& [level, grade] : cases) EXPECT_EQ(game::AnimaDef::GetPanelFrameType(level), grade) << level;
  // Only the component's rule reads 0 as "the current level".
  BaseAnima& a = Anima(2, 35, 0);
  // 0 stands for the component's level 35. An explicit 12 overrides it.
  EXPECT_EQ(a.GetPanelFrameType(0), AnimaPanelFrameType::SILVER);
  EXPECT_EQ(a.GetPanelFrameType(12), AnimaPanelFrameType::IRON);
  EXPECT_EQ(game::AnimaDef::GetPanelFrameType(0), AnimaPanelFrameType::PLASTIC);
}

TEST_F(GrowthTest, MaximumLevelAndEvolutionReadiness) {
  struct Case {
    uint32_t animaID, level;
    bool lvMax, canEvolve;
  };
  // The two answers are independent: from 16 species 2 can evolve without being at its maximum,
  // and at 20 both hold. Species 1 must not pass for ready at each level just because its
  // evolution level is 0.
  const Case cases[] = {
      {1, 9, false, false},  {1, 10, true, false},  // a species that never evolves
      {2, 15, false, false}, {2, 16, false, true}, {2, 19, false, true}, {2, 20, true, true},
  };
  for (const Case& c : cases) {
    BaseAnima& a = Anima(c.animaID, c.level, 0);
    EXPECT_EQ(a.IsLvMax(), c.lvMax) << c.animaID << " at " << c.level;
    EXPECT_EQ(a.IsCanEvolve(), c.canEvolve) << c.animaID << " at " << c.level;
  }
}

TEST_F(GrowthTest, InitializeByUserIdCopiesTheOwnedRecord) {
  ASSERT_TRUE(game::GameDataUtility::CreateGDDInstance());
  auto* box = game::GameDataUtility::GetUserAnimaBoxData();
  box->DataList.clear();
  // A record of another species goes in first, so that taking the first entry instead of searching
  // by id would be noticed.
  box->AddUserAnimaBoxData({.animaID = 1});
  // The box gives out the id and returns it; the test makes no assumption about its value.
  const uint32_t id = box->AddUserAnimaBoxData({.animaID = 2, .level = 12, .exp = 34, .favorite = 1});
  engine::GameObject* o = engine_.world().CreateObject("AnimaObj");
  auto* a = o->AddComponent<BaseAnima>();
  EXPECT_TRUE(a->InitializeByUserID(o, id));
  EXPECT_EQ(std::tie(a->userAnimaID, a->m_level, a->m_exp, a->m_favorite), std::make_tuple(id, 12u, 34u, 1u));
  EXPECT_EQ(a->GetName(), "Twen");
  // The table row of species 2 has type 9.
  EXPECT_EQ(a->GetAnimaType(), game::AnimaType::SWAMP);
  EXPECT_EQ(a->GetAnimaRootObj(), o);
  // Later changes of the record are not seen, and the component does not write back.
  box->SearchData(id)->level = 13;
  // Component and record each hold their own values after the copy, so whoever changes one has to
  // carry the change over to the other.
  a->m_exp = 99;
  EXPECT_EQ(a->m_level, 12u);
  EXPECT_EQ(box->SearchData(id)->exp, 34u);
}

TEST_F(GrowthTest, UnknownIdsLeaveTheComponentEmptyAndSayWhy) {
  ASSERT_TRUE(game::GameDataUtility::CreateGDDInstance());
  // In place before the anima are made, because the messages come out during initialization.
  engine::ScopedLogCapture log;
  BaseAnima& a = Anima(77, 0, 0);
  EXPECT_EQ(a.m_RefGDSAnimaData, nullptr);
  // Without a species row the maximum reads as 0 instead of following the null pointer.
  EXPECT_EQ(a.GetMaxLevel(), 0u);
  EXPECT_TRUE(log.Contains("species 77 is not in the species table"));
  engine::GameObject* o = engine_.world().CreateObject("AnimaObj");
  auto* b = o->AddComponent<BaseAnima>();
  // True is returned even though the record was not found. Whether the component has data is told
  // by m_RefGDSAnimaData, not by this result.
  EXPECT_TRUE(b->InitializeByUserID(o, 4242));
  EXPECT_TRUE(log.Contains("owned anima 4242 is not in the box record"));
  EXPECT_EQ(b->m_RefGDSAnimaData, nullptr);
}

// A model with the controller every anima model has, reduced to its states and transitions.
constexpr const char* kModel = R"({"object": {"name": "Model", "components": [{"type": "Animator",
  "parameters": {"state": 1, "touchMotNumber": 0, "isIdle": false, "isSelect": false},
  "layers": [{"name": "Base", "defaultState": "STAND",
    "states": [{"name": "STAND"}, {"name": "SLEEP"}, {"name": "JOY"}, {"name": "TOUCH", "length": 0.5},
               {"name": "IDLE", "length": 0.5}, {"name": "SELECT", "length": 0.5}],
    "transitions": [
      {"from": "ANY", "to": "SLEEP", "conditions": [{"param": "state", "mode": "Equals", "value": 2}]},
      {"from": "ANY", "to": "JOY", "conditions": [{"param": "state", "mode": "Equals", "value": 3}]},
      {"from": "SLEEP", "to": "STAND", "conditions": [{"param": "state", "mode": "Equals", "value": 1}]},
      {"from": "JOY", "to": "STAND", "conditions": [{"param": "state", "mode": "Equals", "value": 1}]},
      {"from": "STAND", "to": "TOUCH", "conditions": [{"param": "touchMotNumber", "mode": "Equals", "value": 1}]},
      {"from": "STAND", "to": "IDLE", "conditions": [{"param": "isIdle", "mode": "If"}]},
      {"from": "STAND", "to": "SELECT", "conditions": [{"param": "isSelect", "mode": "If"}]},
      {"from": "TOUCH", "to": "STAND", "exitTime": 1.0},
      {"from": "IDLE", "to": "STAND", "exitTime": 1.0},
      {"from": "SELECT", "to": "STAND", "exitTime": 1.0}]}]}]}})";

// Adds a small animated model to the growth fixture, so that motions can be followed from the
// fields of the component through the controller's parameters to the state being played.
class MotionTest : public GrowthTest {
 protected:
  void SetUp() override {
    GrowthTest::SetUp();
    // Written into the engine's own data folder, where Instantiate looks the template up by its
    // path.
    engine_.data().Write("templates/Model.json", kModel);
  }
  // An anima of the species with the model attached below its root, as the builder leaves it.
  BaseAnima& ModelAnima(uint32_t _animaID) {
    BaseAnima& a = Anima(_animaID, 1, 0);
    // An EXPECT, because gtest's fatal assertions can be used only in functions that return void.
    EXPECT_NE(engine_.world().Instantiate("templates/Model.json", a.GetAnimaRootObj()), nullptr);
    return a;
  }
  static engine::Animator& AnimatorOf(BaseAnima& _a) {
    // Only for an anima from ModelAnima: neither the child nor its Animator is checked before use.
    return *_a.GetAnimaRootObj()->FindChild("Model")->GetComponent<engine::Animator>();
  }
};

TEST_F(MotionTest, WithoutAControllerMotionsChangeNothing) {
  BaseAnima& a = Anima(2, 1, 0);
  a.ChangeMotion(game::AnimaMotState::SLEEP);
  // The request is dropped and not kept for later, so m_motState names only a motion that a
  // controller has taken.
  EXPECT_EQ(a.m_motState, game::AnimaMotState::STAND);
  EXPECT_FALSE(a.IsPlayingStandMotion());
  a.m_animaTouchMotNumber = 1;
  engine_.Frames(1);
  EXPECT_EQ(a.m_animaTouchMotNumber, 0);  // the trigger still lasts one frame only
}

TEST_F(MotionTest, ChangeMotionTakesEffectInTheSameFrame) {
  BaseAnima& a = ModelAnima(2);
  // One frame lets the controller settle in its default state before the motion is changed.
  engine_.Frames(1);
  EXPECT_TRUE(a.IsPlayingStandMotion());
  a.ChangeMotion(game::AnimaMotState::SLEEP);
  // No frame is stepped between the change and these checks, so ChangeMotion itself must write the
  // parameter and have the controller take the transition.
  EXPECT_EQ(a.m_motState, game::AnimaMotState::SLEEP);
  EXPECT_EQ(AnimatorOf(a).GetInteger("state"), 2);
  EXPECT_EQ(AnimatorOf(a).GetCurrentStateName(0), "SLEEP");
  EXPECT_FALSE(a.IsPlayingStandMotion());
  engine_.Frames(3);
  EXPECT_EQ(AnimatorOf(a).GetCurrentStateName(0), "SLEEP");  // the per-frame step keeps writing it
  // The way back needs the state parameter at 1, the condition of the transition from SLEEP to
  // STAND.
  a.ChangeMotion(game::AnimaMotState::STAND);
  EXPECT_TRUE(a.IsPlayingStandMotion());
}

TEST_F(MotionTest, TriggersReachTheControllerForOneFrame) {
  BaseAnima& a = ModelAnima(1);
  engine::Animator& animator = AnimatorOf(a);
  engine_.Frames(1);
  // The anima's step passes the number on to the controller and clears the field in the same
  // frame; the parameter falls back to 0 one frame later.
  a.m_animaTouchMotNumber = 1;
  engine_.Frames(1);
  EXPECT_EQ(animator.GetInteger("touchMotNumber"), 1);
  EXPECT_EQ(animator.GetCurrentStateName(0), "TOUCH");
  EXPECT_EQ(a.m_animaTouchMotNumber, 0);
  engine_.Frames(1);
  // Left at 1, the parameter would send the controller from STAND straight into TOUCH again each
  // time the motion ended.
  EXPECT_EQ(animator.GetInteger("touchMotNumber"), 0);
  // The touch state lasts 0.5 s, which is 30 frames at 60 a second, so 40 leave some room.
  engine_.Frames(40);  // the touch motion has run to its end
  EXPECT_TRUE(a.IsPlayingStandMotion());

  // The select flag follows the same path as the touch number: written to the controller, cleared
  // on the component, and gone from the controller a frame later.
  a.m_isSelectMot = true;
  engine_.Frames(1);
  EXPECT_TRUE(animator.GetBool("isSelect"));
  EXPECT_EQ(animator.GetCurrentStateName(0), "SELECT");
  EXPECT_FALSE(a.m_isSelectMot);
  engine_.Frames(1);
  EXPECT_FALSE(animator.GetBool("isSelect"));
}

TEST_F(MotionTest, StandingLongerThanTenSecondsTriggersAnIdleMotion) {
  for (const bool idleEnabled : {false, true}) {
    // Species 2 has idling enabled, species 1 has not.
    BaseAnima& a = ModelAnima(idleEnabled ? 2 : 1);
    engine::Animator& animator = AnimatorOf(a);
    int frames = 0;
    // 1300 frames are more than 21 seconds, over twice the waiting time, so the species without
    // idling has ample chance to show an idle motion by mistake.
    while (!animator.GetBool("isIdle") && frames < 1300) {
      engine_.Frames(1);
      ++frames;
    }
    if (!idleEnabled) {
      EXPECT_FALSE(animator.GetBool("isIdle")) << "idling is off for this species";
      // The time is not even counted while idling is off, so nothing has piled up that could set
      // off a motion.
      EXPECT_EQ(a.m_idleCountTime, 0.0f);
      engine_.world().Destroy(a.GetAnimaRootObj());
      engine_.Frames(1);
      continue;
    }
    // 10 s at 60 frames a second, and the first frame that goes beyond them.
    EXPECT_GE(frames, 600);
    // The small margin leaves room for rounding in the summed frame times.
    EXPECT_LE(frames, 602);
    EXPECT_EQ(animator.GetCurrentStateName(0), "IDLE");
    // The count starts over when the motion is triggered, so the next one again needs the full ten
    // seconds.
    EXPECT_EQ(a.m_idleCountTime, 0.0f);
    engine_.Frames(1);
    // Like the other triggers it lasts one frame; still set, it would start IDLE again as soon as
    // STAND came back.
    EXPECT_FALSE(animator.GetBool("isIdle"));
  }
}

}  // namespace
