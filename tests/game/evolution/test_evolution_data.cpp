#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "evolution/evolution_scene.h"
#include "game/core/game_def.h"
#include "game/evolution/evolution_data.h"
#include "game/save/user_anima_record_data.h"

using game::EvolutionData;
using game::EvolutionPlan;
using game::TutorialState;
using testing_support::EvolutionScene;

namespace {

// The box and the species record as their files hold them now.
game::UserAnimaBoxDataInfo SavedOwned(uint32_t _userAnimaID) {
  game::UserAnimaBoxData box;
  box.Initialize();
  EXPECT_TRUE(box.Build());
  const game::UserAnimaBoxDataInfo* info = box.SearchData(_userAnimaID);
  return info ? *info : game::UserAnimaBoxDataInfo{};
}

uint32_t SavedGetCount(uint32_t _animaID) {
  game::UserAnimaRecordData record;
  record.Initialize();
  EXPECT_TRUE(record.Build());
  const game::UserAnimaRecordDataInfo* info = record.SearchData(_animaID);
  return info ? info->getCount : 0;
}

}  // namespace

// Only an owned anima at or above its species' evolution level, whose species names another
// species of the table, has an evolution to show.
TEST(EvolutionData, PlanOnlyForAnAnimaThatCanEvolve) {
  struct Case {
    uint32_t animaID;
    uint32_t level;
    int32_t idOffset;  // added to the owned anima's id: 1 names no owned anima
    bool ok;
    uint32_t dst;
    const char* error;
  };
  const std::vector<Case> cases = {
      {.animaID = 30, .level = 16, .idOffset = 0, .ok = true, .dst = 31, .error = ""},
      {.animaID = 30, .level = 25, .idOffset = 0, .ok = true, .dst = 31, .error = ""},
      {.animaID = 31, .level = 32, .idOffset = 0, .ok = true, .dst = 32, .error = ""},
      {.animaID = 30, .level = 15, .idOffset = 0, .ok = false, .dst = 0, .error = "below the evolution level 16"},
      {.animaID = 32, .level = 60, .idOffset = 0, .ok = false, .dst = 0, .error = "does not evolve"},
      {.animaID = 30, .level = 16, .idOffset = 1, .ok = false, .dst = 0, .error = "no anima with the user anima id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("species " + std::to_string(c.animaID) + " level " + std::to_string(c.level));
    EvolutionScene scene;
    ASSERT_TRUE(scene.Prepare(c.animaID, c.level));
    std::string error;
    const auto plan = EvolutionData::Plan(static_cast<int32_t>(scene.userAnimaID()) + c.idOffset, error);
    ASSERT_EQ(plan.has_value(), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(plan->srcAnimaID, c.animaID);
      EXPECT_EQ(plan->dstAnimaID, c.dst);
      EXPECT_EQ(plan->userAnimaID, static_cast<int32_t>(scene.userAnimaID()));
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
  EvolutionScene scene;
  ASSERT_TRUE(scene.Prepare(30, 16));
  std::string error;
  EXPECT_FALSE(EvolutionData::Plan(-1, error));
}

// The anima keeps its id, level, in-level experience and favourite mark under the new species;
// box and species record are saved with the change.
TEST(EvolutionData, ApplyChangesTheSpeciesInPlaceAndSavesBothRecords) {
  EvolutionScene scene;
  ASSERT_TRUE(scene.Prepare(30, 25));
  auto* owned = game::GameDataUtility::GetUserAnimaBoxData()->SearchData(scene.userAnimaID());
  owned->exp = 40;
  owned->favorite = 1;
  ASSERT_TRUE(game::GameDataUtility::GetUserAnimaBoxData()->Save());
  std::string error;
  const auto plan = EvolutionData::Plan(static_cast<int32_t>(scene.userAnimaID()), error);
  ASSERT_TRUE(plan) << error;

  const game::EvolutionResult result = EvolutionData::Apply(*plan);
  EXPECT_TRUE(result.isApplied);
  for (const game::UserAnimaBoxDataInfo& info : {*scene.owned(), SavedOwned(scene.userAnimaID())}) {
    EXPECT_EQ(info.userAnimaID, scene.userAnimaID());
    EXPECT_EQ(info.animaID, 31u);
    EXPECT_EQ(info.level, 25u);
    EXPECT_EQ(info.exp, 40u);
    EXPECT_EQ(info.favorite, 1u);
  }
  EXPECT_EQ(SavedGetCount(31), 1u);
  EXPECT_EQ(SavedGetCount(30), 1u);  // the old species stays recorded

  // Applied once only: a second call finds the anima no longer of the old species.
  engine::ScopedLogCapture log;
  EXPECT_FALSE(EvolutionData::Apply(*plan).isApplied);
  EXPECT_TRUE(log.Contains("nothing changed")) << log.text();
  EXPECT_EQ(SavedGetCount(31), 1u);
  EXPECT_EQ(scene.owned()->animaID, 31u);
}

// An anima sent away between the plan and the answer is not brought back or counted.
TEST(EvolutionData, ApplyForAnAnimaNoLongerOwnedChangesNothing) {
  EvolutionScene scene;
  ASSERT_TRUE(scene.Prepare(30, 16, TutorialState::PROLOGUE_END));
  std::string error;
  const auto plan = EvolutionData::Plan(static_cast<int32_t>(scene.userAnimaID()), error);
  ASSERT_TRUE(plan) << error;
  game::UserAnimaBoxData* box = game::GameDataUtility::GetUserAnimaBoxData();
  box->DeleteUserAnimaBoxData(*scene.owned());
  const uint32_t nuts = game::GameDataUtility::GetUserNutsNum();
  EXPECT_FALSE(EvolutionData::Apply(*plan).isApplied);
  EXPECT_FALSE(game::GameDataUtility::GetUserAnimaRecordData()->IsExistsAnimaData(31));
  EXPECT_EQ(game::GameDataUtility::GetTutorialState(), TutorialState::PROLOGUE_END);
  EXPECT_EQ(game::GameDataUtility::GetUserNutsNum(), nuts);
}

// The first evolution (tutorial state up to MAIN_HELP_WIN_END) sets the nuts to the first gift,
// not adding to them, moves the tutorial on and saves the player record; later ones do not.
TEST(EvolutionData, TheFirstEvolutionGivesTheFirstNuts) {
  struct Case {
    TutorialState before;
    bool isFirst;
  };
  for (const Case c :
       {Case{TutorialState::NONE, true}, Case{TutorialState::PROLOGUE_END, true}, Case{TutorialState::MAIN_HELP_WIN_END, true},
        Case{TutorialState::EVOLVE_HELPWIN_START, false}, Case{TutorialState::EVOLVE_HELPWIN_END, false},
        Case{TutorialState::NUTS_ENABLE_END, false}, Case{TutorialState::NUTS_HELP_WIN_END, false}}) {
    SCOPED_TRACE("tutorial state " + std::to_string(static_cast<int>(c.before)));
    EvolutionScene scene;
    ASSERT_TRUE(scene.Prepare(30, 16, c.before));
    game::GameDataUtility::SetUserNutsNum(7);
    std::string error;
    const auto plan = EvolutionData::Plan(static_cast<int32_t>(scene.userAnimaID()), error);
    ASSERT_TRUE(plan) << error;
    const int savesBefore = game::GameDataUtility::GetUserData()->saveCount();
    const game::EvolutionResult result = EvolutionData::Apply(*plan);
    EXPECT_TRUE(result.isApplied);
    EXPECT_EQ(result.isFirstTutorial, c.isFirst);
    EXPECT_EQ(game::GameDataUtility::GetUserNutsNum(), c.isFirst ? game::GameDef::FIRST_GIVE_NUTS_NUM : 7u);
    EXPECT_EQ(game::GameDataUtility::GetTutorialState(), c.isFirst ? TutorialState::NUTS_ENABLE_END : c.before);
    EXPECT_EQ(game::GameDataUtility::GetUserData()->saveCount(), savesBefore + (c.isFirst ? 1 : 0));
  }
}
