/*
 * Steps the scene manager frame by frame in a small engine whose layouts are JSON strings, to pin
 * down when a reservation takes effect. A test reserves adding or removing a scene, runs frames,
 * then reads the reservation flags, the list of content scenes and the SceneSetup on the scene's
 * root, which carries the values handed over. Loading and unloading span frames, so the counts
 * given to Frames are part of what is tested. The last test needs no engine and checks the table
 * of scene names.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/log.h"
#include "game/game_module.h"
#include "game/scenes/scene_manager.h"
#include "support/test_world.h"

using game::SceneCreateInfo;
using game::SceneID;
using game::SceneManager;
using game::SceneSetup;
using testing_support::TestEngine;

namespace {

// A world with only the scene manager, and two content scenes.
class SceneManagerTest : public ::testing::Test {
 protected:
  SceneManagerTest()
      : te(testing_support::Files{{"scenes/World.json",
                                   R"({"objects": [{"name": "GameWorld", "components": [{"type": "SceneManager"}]}]})"},
                                  {"scenes/MainGame.json", R"({"objects": [{"name": "MainGame"}]})"},
                                  {"scenes/BoxMenu.json", R"({"objects": [{"name": "BoxMenu"}]})"}},
           [](engine::Engine& _e) { game::RegisterGameComponents(_e.registry()); }) {
    // This lookup relies on the callback above having registered the game's components, as
    // World.json names SceneManager only by its type string.
    mgr = te.world().Find("GameWorld")->GetComponent<SceneManager>();
  }

  // The layouts give the scene roots no components, so a SceneSetup found here was added as the
  // scene was brought in. Null also stands for a root that is missing or switched off.
  SceneSetup* SetupOf(const char* _root) {
    engine::GameObject* o = te.world().Find(_root);
    return o ? o->GetComponent<SceneSetup>() : nullptr;
  }

  static SceneCreateInfo Info(SceneID _id, std::initializer_list<int32_t> _values = {}) {
    SceneCreateInfo info;
    info.sceneID = _id;
    // value_num is both the next free slot and the final count: {1, 2} fills value[0] and value[1]
    // and leaves it at 2. The list has to fit the array, as nothing here checks.
    for (int32_t v : _values) info.value[static_cast<size_t>(info.value_num++)] = v;
    return info;
  }

  TestEngine te;
  SceneManager* mgr = nullptr;
};

}  // namespace

TEST_F(SceneManagerTest, ReservationLoadsThenHandsOverItsValues) {
  mgr->ReserveAddScene(Info(SceneID::MainGame, {42}));
  EXPECT_TRUE(mgr->IsExistAnyReserveScene());
  te.Frames(1);  // the load starts
  EXPECT_TRUE(mgr->IsExistAnyReserveScene());
  EXPECT_EQ(te.world().Find("MainGame"), nullptr);
  te.Frames(1);  // the load completes, the root is found, the values are handed over
  EXPECT_FALSE(mgr->IsExistAnyReserveScene());
  SceneSetup* setup = SetupOf("MainGame");
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->GetSetupInfo().value_num, 1);
  EXPECT_EQ(setup->GetSetupInfo().value[0], 42);
  EXPECT_FALSE(setup->IsSetupEnd());
}

TEST_F(SceneManagerTest, AlreadyLoadedSceneIsHandedOverAtOnceKeepingItsSetupEnd) {
  mgr->ReserveAddScene(Info(SceneID::MainGame, {1, 2}));
  te.Frames(2);
  SceneSetup* setup = SetupOf("MainGame");
  ASSERT_NE(setup, nullptr);
  setup->SetupEnd();
  // One frame is enough this time, since nothing has to load. The empty info overwrites the old
  // one whole, so value_num goes from 2 to 0 and value[0] from 1 to 0.
  mgr->ReserveAddScene(Info(SceneID::MainGame));
  te.Frames(1);
  EXPECT_FALSE(mgr->IsExistAnyReserveScene());
  EXPECT_EQ(SetupOf("MainGame"), setup);  // the same component, its info replaced
  EXPECT_EQ(setup->GetSetupInfo().value_num, 0);
  EXPECT_EQ(setup->GetSetupInfo().value[0], 0);
  EXPECT_TRUE(setup->IsSetupEnd());
  EXPECT_EQ(te.world().ContentSceneNames().size(), 1u);  // loaded once
}

TEST_F(SceneManagerTest, TwoReservationsLoadTogetherTheLaterFirst) {
  mgr->ReserveAddScene(Info(SceneID::MainGame));
  mgr->ReserveAddScene(Info(SceneID::BoxMenu));
  te.Frames(1);
  EXPECT_EQ(mgr->reservations().size(), 2u);
  EXPECT_TRUE(mgr->reservations()[0]->isAddScene);
  EXPECT_TRUE(mgr->reservations()[1]->isAddScene);
  te.Frames(1);
  // The comparison keeps order: MainGame was reserved first, yet BoxMenu comes first in the list.
  EXPECT_EQ(te.world().ContentSceneNames(), (std::vector<std::string>{"BoxMenu", "MainGame"}));
  EXPECT_NE(SetupOf("MainGame"), nullptr);
  EXPECT_NE(SetupOf("BoxMenu"), nullptr);
}

TEST_F(SceneManagerTest, RemovalSwitchesTheSceneOffInItsStepAndUnloadsLater) {
  mgr->ReserveAddScene(Info(SceneID::MainGame));
  te.Frames(2);
  mgr->ReserveRemoveScene(SceneID::MainGame);
  EXPECT_TRUE(mgr->IsExistAnyDeleteReserveScene());
  te.Frames(1);
  EXPECT_FALSE(mgr->IsExistAnyDeleteReserveScene());  // cleared though the unload is not done
  EXPECT_EQ(te.world().Find("MainGame"), nullptr);
  te.Frames(1);
  EXPECT_TRUE(te.world().ContentSceneNames().empty());
}

TEST_F(SceneManagerTest, ChangeInOneStepRemovesTheOldAndAddsTheNew) {
  mgr->ReserveAddScene(Info(SceneID::MainGame));
  te.Frames(2);
  mgr->ReserveAddScene(Info(SceneID::BoxMenu));
  mgr->ReserveRemoveScene("MainGame");
  te.Frames(2);
  EXPECT_EQ(te.world().ContentSceneNames(), (std::vector<std::string>{"BoxMenu"}));
  EXPECT_NE(SetupOf("BoxMenu"), nullptr);
  EXPECT_FALSE(mgr->IsExistAnyReserveScene());
}

// A scene whose layout cannot be read is not waited for without end: the reservation is dropped
// and its error handed out once, for the game to stop with it.
TEST_F(SceneManagerTest, SceneThatCannotLoadIsDroppedWithItsError) {
  engine::ScopedLogCapture capture;
  mgr->ReserveAddScene(Info(SceneID::EggShop));  // no layout for it in this world
  // Two frames are enough for a scene that loads, so ten leave room for the load to fail and the
  // reservation to be dropped.
  te.Frames(10);
  EXPECT_FALSE(mgr->IsExistAnyReserveScene());
  EXPECT_TRUE(capture.Contains("EggShop"));
  const auto error = mgr->TakeSceneLoadError();
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("scene 'EggShop' could not be loaded"), std::string::npos) << *error;
  EXPECT_FALSE(mgr->TakeSceneLoadError().has_value());
}

TEST_F(SceneManagerTest, ValuesBeyondTheLimitAreNotCopied) {
  SceneCreateInfo info = Info(SceneID::MainGame, {1, 2, 3});
  info.value_num = 40;
  mgr->ReserveAddScene(info);
  // No frame has run yet, so the count is cut when the reservation is made. The other end is tried
  // on Initialize directly: -2 becomes 0.
  EXPECT_EQ(mgr->reservations()[0]->value_num, game::ARGS_VALUE_MAX_NUM);
  info.value_num = -2;
  game::SceneCreateManageInfo m;
  m.Initialize(info);
  EXPECT_EQ(m.value_num, 0);
}

TEST(SceneDef, OneNamePerSceneEqualToItsEnumerator) {
  const auto& tbl = game::SceneDef::mapCreateSceneTbl();
  EXPECT_EQ(tbl.size(), 7u);  // the six content scenes and the journal
  EXPECT_FALSE(tbl.contains(SceneID::None));
  for (const auto& [id, names] : tbl) {
    // Stops the test before names[0] would read from an empty list.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], game::SceneIDName(id));
  }
  EXPECT_STREQ(game::SceneIDName(static_cast<SceneID>(99)), "");
}
