// The ring of the egg shop on a data folder of its own: four star items (models loaded by
// name), a group with one item, and an item whose model does not exist.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/engine.h"
#include "engine/world.h"
#include "game/game_module.h"
#include "game/scenes/game_utility.h"
#include "game/shop/shop_input_controller.h"
#include "game/shop/shop_item.h"
#include "game/shop/shop_manager.h"
#include "support/test_world.h"

namespace {

using game::ShopGroup;
using game::ShopItem;
using game::ShopManager;

constexpr const char* SHOP_TABLE = R"(<?xml version="1.0" encoding="utf-8"?>
<table name="shop_data">
  <info id="40" name="D" group="2" sub_group="1" item_type="2" item_type_id="7" pay_type="1" price="4" model_name="egg" is_secret="false"/>
  <info id="10" name="A" group="2" sub_group="1" item_type="2" item_type_id="7" pay_type="1" price="1" model_name="egg" is_secret="false"/>
  <info id="30" name="C" group="2" sub_group="1" item_type="2" item_type_id="7" pay_type="1" price="3" model_name="egg" is_secret="false"/>
  <info id="20" name="B" group="2" sub_group="1" item_type="2" item_type_id="7" pay_type="1" price="2" model_name="egg" is_secret="false"/>
  <info id="50" name="Lone" group="2" sub_group="2" item_type="2" item_type_id="7" pay_type="1" price="5" model_name="egg" is_secret="false"/>
  <info id="60" name="Lost" group="2" sub_group="3" item_type="2" item_type_id="7" pay_type="1" price="6" model_name="no_such_model" is_secret="false"/>
  <info id="61" name="Kept" group="2" sub_group="3" item_type="2" item_type_id="7" pay_type="1" price="6" model_name="egg" is_secret="false"/>
</table>
)";

// Like the shipped models, its picture lets touches through to the swipe area.
constexpr const char* EGG_TEMPLATE =
    R"({"object": {"name": "EggModel", "size": [100, 120], "components": [{"type": "Image", "color": "#FFC6DC", "raycastTarget": false}]}})";

// The ring's part of the shop scene: the swipe area first, so that its controller reads the
// finger before the ring moves in the same frame.
constexpr const char* WORLD = R"({"objects": [
  {"name": "SwipeArea", "pos": [0, 0], "size": [720, 600], "components": [
    {"type": "Image", "color": "#FFFFFF00", "raycastTarget": true},
    {"type": "ShopInputController", "m_RootShopItem": "RootShopItem", "NEXT_ITEM_ONE_FRAME_LENGTH": 12.0},
    {"type": "EventTrigger", "onPointerDown": {"target": "SwipeArea", "component": "ShopInputController", "method": "OnPointerDown"}}]},
  {"name": "RootShopItem", "pos": [0, 0, 300], "components": [{"type": "ShopManager",
    "CENTER_LENGTH": 300, "TOUCH_MOVE_VEC_MAG": 0.2, "TOUCH_MOVE_VEC_RESET_MAG": 30.0, "NEXT_ITEM_MOVE_LENGTH": 15.0,
    "NEXT_ITEM_VEC_MOVE_MAG": 10.0, "BUILD_AFTER_WAIT_TIME": 0.25}]}
]})";

class ShopRing : public ::testing::Test {
 protected:
  ShopRing()
      : m_engine({{"scenes/World.json", WORLD},
                  {"game_data/shop/shop_data.xml", SHOP_TABLE},
                  {"Resources/prefab/ui/shop/egg.json", EGG_TEMPLATE}},
                 [](engine::Engine& _e) { game::RegisterGameComponents(_e.registry()); }) {}

  void SetUp() override {
    ASSERT_TRUE(m_engine.initialized()) << m_engine.initError();
    m_engine.Frames(1);
    ASSERT_NE(mgr(), nullptr);
  }

  ShopManager* mgr() {
    engine::GameObject* root = m_engine.world().Find("RootShopItem");
    return root ? root->GetComponent<ShopManager>() : nullptr;
  }
  game::ShopInputController* input() { return m_engine.world().Find("SwipeArea")->GetComponent<game::ShopInputController>(); }
  void Open(uint32_t _subGroup) {
    mgr()->Initialize(ShopGroup::STAR, _subGroup);
    ASSERT_TRUE(mgr()->Build());
  }
  // Frames until the models stand on the ring.
  bool UntilShown(int _max = 120) {
    for (int i = 0; i < _max; ++i) {
      if (mgr()->IsRingShown()) return true;
      m_engine.Frames(1);
    }
    return mgr()->IsRingShown();
  }
  void Frames(int _n) { m_engine.Frames(_n); }
  engine::Input& finger() { return m_engine.engine().input(); }
  // One frame with the finger moved to x (the finger already down).
  void MoveTo(float _x) {
    finger().FingerMove(0, {_x, 640.0f});
    Frames(1);
  }

  testing_support::TestEngine m_engine;
};

TEST_F(ShopRing, FourItemsStandAQuarterTurnApartInIdOrderAndWaitOutOfViewFirst) {
  Open(1);
  ASSERT_EQ(mgr()->ItemCount(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(mgr()->ItemAt(i)->GetId(), 10u * (i + 1));
  EXPECT_EQ(mgr()->ItemAt(2)->gameObject().name(), "ShopItem30");
  // Models are hidden while they load, then placed far out of view for the settle time.
  EXPECT_TRUE(mgr()->IsLoading());
  EXPECT_FALSE(mgr()->IsCanMoving());
  EXPECT_FALSE(mgr()->ItemAt(0)->GetItemObject()->activeSelf());
  ASSERT_TRUE([&] {
    for (int i = 0; i < 60 && !mgr()->IsBuild(); ++i) Frames(1);
    return mgr()->IsBuild();
  }());
  Frames(1);
  EXPECT_FLOAT_EQ(mgr()->ItemAt(1)->gameObject().transform().position.y, 10000.0f);
  EXPECT_TRUE(mgr()->ItemAt(1)->GetItemObject()->activeSelf());
  ASSERT_TRUE(UntilShown());
  Frames(1);
  const float expected[] = {0.0f, 90.0f, 180.0f, -90.0f};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(mgr()->ItemAngle(i), expected[i], 1e-3f) << i;
  // In front at full size; the next one at the ring's side, on the screen's left.
  const engine::Vec3 front = mgr()->ItemAt(0)->gameObject().transform().position;
  const engine::Vec3 side = mgr()->ItemAt(1)->gameObject().transform().position;
  EXPECT_NEAR(front.x, 0.0f, 1e-3f);
  EXPECT_NEAR(front.z, -300.0f, 1e-3f);
  EXPECT_NEAR(side.x, -300.0f, 1e-3f);
  EXPECT_NE(side.z, 0.0f) << "a model at the side keeps a depth, or it would lose its place in the draw order";
  // Smaller and fainter by depth: whole at the front, half way at the side, most at the back.
  const float away[] = {0.0f, 0.5f, 1.0f, 0.5f};
  for (size_t i = 0; i < 4; ++i) {
    engine::GameObject& item = mgr()->ItemAt(i)->gameObject();
    EXPECT_NEAR(item.transform().scale.x, 1.0f - game::ShopManager::BACK_SHRINK * away[i], 1e-3f) << i;
    ASSERT_NE(item.GetComponent<engine::CanvasGroup>(), nullptr) << i;
    EXPECT_NEAR(item.GetComponent<engine::CanvasGroup>()->m_alpha, 1.0f - game::ShopManager::BACK_FADE * away[i], 1e-3f) << i;
  }
  EXPECT_TRUE(mgr()->ItemAt(0)->GetItemObject()->FindChild("EggModel") != nullptr);
  EXPECT_EQ(mgr()->GetCurrentShopItem()->GetName(), "A");
}

TEST_F(ShopRing, AFlickMovesToTheNeighbourAndWrapsAtTheEnds) {
  Open(1);
  ASSERT_TRUE(UntilShown());
  struct Case {
    float dx;
    int32_t index;
  };
  // Right from 0 to 1, left back to 0, left again wraps to 3, right from 3 wraps to 0.
  for (const Case c : {Case{20, 1}, Case{-20, 0}, Case{-20, 3}, Case{20, 0}}) {
    finger().FingerDown(0, {360.0f, 640.0f});
    Frames(1);
    ASSERT_TRUE(input()->m_isOnTouch);
    MoveTo(360.0f + c.dx);
    MoveTo(360.0f + 2 * c.dx);
    finger().FingerUp(0);
    Frames(1);
    EXPECT_EQ(mgr()->m_shopItemSelectIdx, c.index) << c.dx;
    EXPECT_TRUE(mgr()->IsAutoNextMoving());
    // The ring glides from where the finger left it to a full step, then rests at 0.
    Frames(90);
    EXPECT_FALSE(mgr()->IsAutoNextMoving());
    EXPECT_EQ(mgr()->m_fMoveAngle, 0.0f);
    EXPECT_NEAR(mgr()->ItemAngle(static_cast<size_t>(c.index)), 0.0f, 1e-3f);
  }
}

TEST_F(ShopRing, ASlowShortReleaseReturnsToRestAndASlowLongOneMovesOn) {
  Open(1);
  ASSERT_TRUE(UntilShown());
  finger().FingerDown(0, {360.0f, 640.0f});
  Frames(1);
  for (float x = 365.0f; x <= 400.0f; x += 5.0f) MoveTo(x);
  Frames(2);  // still: the last frame moved nothing
  EXPECT_NEAR(mgr()->m_fMoveAngle, 40.0f * 0.2f, 1e-4f);
  EXPECT_NEAR(mgr()->ItemAngle(0), -8.0f, 1e-3f);
  finger().FingerUp(0);
  Frames(60);
  EXPECT_EQ(mgr()->m_shopItemSelectIdx, 0);
  EXPECT_EQ(mgr()->m_fMoveAngle, 0.0f);
  EXPECT_FALSE(mgr()->IsAutoNextMoving());

  // 100 px to the left is 20 degrees, beyond the 15 that make a move.
  finger().FingerDown(0, {360.0f, 640.0f});
  Frames(1);
  for (float x = 355.0f; x >= 260.0f; x -= 5.0f) MoveTo(x);
  Frames(2);
  finger().FingerUp(0);
  Frames(2);
  EXPECT_EQ(mgr()->m_shopItemSelectIdx, 3);
  Frames(90);
  EXPECT_NEAR(mgr()->ItemAngle(3), 0.0f, 1e-3f);
}

TEST_F(ShopRing, AFingerPressedDuringAGlideTurnsTheRingOnlyAfterItFromWhereItPressed) {
  Open(1);
  ASSERT_TRUE(UntilShown());
  mgr()->MoveNextItem(1);
  Frames(1);
  finger().FingerDown(0, {360.0f, 640.0f});
  Frames(1);
  EXPECT_TRUE(input()->m_isOnTouch) << "tracked from the press";
  MoveTo(380.0f);
  EXPECT_TRUE(mgr()->IsAutoNextMoving());
  EXPECT_GT(mgr()->m_fMoveAngle, 4.0f) << "the glide, not the finger, moves the ring";
  for (int i = 0; i < 90 && mgr()->IsAutoNextMoving(); ++i) Frames(1);
  ASSERT_FALSE(mgr()->IsAutoNextMoving());
  MoveTo(390.0f);
  EXPECT_NEAR(mgr()->m_fMoveAngle, 30.0f * 0.2f, 1e-4f) << "measured from where the finger pressed";
  // The last frame moved 10 px, no flick: what moved during the glide does not count.
  EXPECT_NEAR(input()->m_fOneFrameLength, 10.0f, 1e-4f);
  finger().FingerUp(0);
  Frames(60);
  EXPECT_EQ(mgr()->m_shopItemSelectIdx, 1);
}

TEST_F(ShopRing, ALongFrameDoesNotFlingTheRingAndASlowFrameDoesNotGrowTheOffset) {
  Open(1);
  ASSERT_TRUE(UntilShown());
  mgr()->m_fMoveAngle = 10.0f;
  // A whole second in one frame counts as 0.1 s: the return shrinks the offset, it never grows.
  m_engine.Frames(1, 1.0f);
  EXPECT_LT(std::abs(mgr()->m_fMoveAngle), 10.0f);
  EXPECT_EQ(mgr()->m_shopItemSelectIdx, 0);
  // 0.1 s x 10 covers the whole step in one long frame: the glide ends there, never beyond.
  mgr()->MoveNextItem(1);
  m_engine.Frames(1, 1.0f);
  EXPECT_FALSE(mgr()->IsAutoNextMoving());
  EXPECT_EQ(mgr()->m_fMoveAngle, 0.0f);
  EXPECT_EQ(mgr()->m_shopItemSelectIdx, 1);
}

TEST_F(ShopRing, OneItemDoesNotMoveAndPressesAreIgnored) {
  Open(2);
  ASSERT_TRUE(UntilShown());
  ASSERT_EQ(mgr()->ItemCount(), 1u);
  EXPECT_FALSE(mgr()->IsCanMoving());
  finger().FingerDown(0, {360.0f, 640.0f});
  Frames(1);
  EXPECT_FALSE(input()->m_isOnTouch);
  MoveTo(400.0f);
  EXPECT_EQ(mgr()->m_fMoveAngle, 0.0f);
  finger().FingerUp(0);
  Frames(1);
}

TEST_F(ShopRing, AMissingModelKeepsItsItemLoadingAndTheGroupHidden) {
  Open(3);
  ASSERT_EQ(mgr()->ItemCount(), 2u);
  Frames(30);
  EXPECT_TRUE(mgr()->ItemAt(0)->IsLoading());
  EXPECT_TRUE(mgr()->ItemAt(1)->IsBuild());
  EXPECT_TRUE(mgr()->IsLoading());
  EXPECT_FALSE(mgr()->IsRingShown());
  EXPECT_FALSE(mgr()->ItemAt(1)->GetItemObject()->activeSelf());
}

TEST_F(ShopRing, ChangingToTheSameGroupDoesNothingAndAnotherRebuilds) {
  Open(1);
  ASSERT_TRUE(UntilShown());
  mgr()->MoveNextItem(1);
  ShopItem* first = mgr()->ItemAt(0);
  EXPECT_FALSE(mgr()->ChangeGroup(ShopGroup::STAR, 1));
  EXPECT_EQ(mgr()->ItemAt(0), first);
  EXPECT_EQ(mgr()->m_shopItemSelectIdx, 1);
  EXPECT_TRUE(mgr()->ChangeGroup(ShopGroup::STAR, 2));
  EXPECT_EQ(mgr()->m_shopItemSelectIdx, 0);
  EXPECT_FALSE(mgr()->IsAutoNextMoving());
  ASSERT_EQ(mgr()->ItemCount(), 1u);
  EXPECT_EQ(mgr()->ItemAt(0)->GetId(), 50u);
  // Back and forth within one frame: each item's own object goes, not a namesake.
  EXPECT_TRUE(mgr()->ChangeGroup(ShopGroup::STAR, 1));
  EXPECT_TRUE(mgr()->ChangeGroup(ShopGroup::STAR, 2));
  EXPECT_TRUE(mgr()->ChangeGroup(ShopGroup::STAR, 1));
  Frames(1);
  size_t alive = 0;
  for (const auto& child : m_engine.world().Find("RootShopItem")->children()) alive += child->IsDestroyQueued() ? 0 : 1;
  EXPECT_EQ(alive, 4u);
  ASSERT_TRUE(UntilShown());
  EXPECT_EQ(mgr()->GetCurrentShopItem()->GetId(), 10u);
}

TEST_F(ShopRing, AnUnreadableTableLeavesTheRingEmpty) {
  m_engine.data().Write("game_data/shop/shop_data.xml", "<table");
  mgr()->Initialize(ShopGroup::STAR, 1);
  EXPECT_FALSE(mgr()->Build());
  EXPECT_EQ(mgr()->ItemCount(), 0u);
  EXPECT_EQ(mgr()->GetCurrentShopItem(), nullptr);
  EXPECT_TRUE(mgr()->IsBuild());
  EXPECT_FALSE(mgr()->IsCanMoving());
  Frames(2);
}

}  // namespace
