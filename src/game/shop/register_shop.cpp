/*
 * Makes the shop's components known to the engine by name and adds the shop to the state dump. The
 * strings are the names that scene data uses, so they have to change together with the layouts,
 * while a C++ member can be renamed freely. Settings and scene links are registered; running state
 * such as the ring's angle or the touch positions is not.
 */
#include "game/shop/register_shop.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "game/shop/egg_shop.h"
#include "game/shop/egg_shop_state.h"
#include "game/shop/shop_group_tab.h"
#include "game/shop/shop_input_controller.h"
#include "game/shop/shop_item.h"
#include "game/shop/shop_manager.h"

namespace game {

void RegisterShopComponents(engine::ComponentRegistry& _r) {
  // No fields: ShopManager::CreateItems adds this component in code and fills it from a catalogue
  // row.
  _r.Register<ShopItem>("ShopItem");
  // RING_VIEW_PITCH is copied into each item when it is created, so a new value shows only after
  // the ring is rebuilt; the other settings are read as the ring runs.
  _r.Register<ShopManager>("ShopManager")
      .Field("CENTER_LENGTH", &ShopManager::CENTER_LENGTH)
      .Field("TOUCH_MOVE_VEC_MAG", &ShopManager::TOUCH_MOVE_VEC_MAG)
      .Field("TOUCH_MOVE_VEC_RESET_MAG", &ShopManager::TOUCH_MOVE_VEC_RESET_MAG)
      .Field("NEXT_ITEM_MOVE_LENGTH", &ShopManager::NEXT_ITEM_MOVE_LENGTH)
      .Field("NEXT_ITEM_VEC_MOVE_MAG", &ShopManager::NEXT_ITEM_VEC_MOVE_MAG)
      .Field("BUILD_AFTER_WAIT_TIME", &ShopManager::BUILD_AFTER_WAIT_TIME)
      .Field("ANIMA_POSE_ROTATE_VEC", &ShopManager::ANIMA_POSE_ROTATE_VEC)
      .Field("ANIMA_POSE_SCALE_VEC", &ShopManager::ANIMA_POSE_SCALE_VEC)
      .Field("RING_VIEW_PITCH", &ShopManager::RING_VIEW_PITCH);
  _r.Register<ShopInputController>("ShopInputController")
      .Field("m_RootShopItem", &ShopInputController::m_RootShopItem)
      .Field("NEXT_ITEM_ONE_FRAME_LENGTH", &ShopInputController::NEXT_ITEM_ONE_FRAME_LENGTH)
      .Method("OnPointerDown", &ShopInputController::OnPointerDown);
  _r.Register<ShopGroupTab>("ShopGroupTab")
      .Field("m_AnimaIconImage", &ShopGroupTab::m_AnimaIconImage)
      .Field("m_AnimaIconSelectImage", &ShopGroupTab::m_AnimaIconSelectImage)
      .Field("m_StarIconImage", &ShopGroupTab::m_StarIconImage)
      .Field("m_StarIconSelectImage", &ShopGroupTab::m_StarIconSelectImage);
  _r.Register<ShopGroupTabButton>("ShopGroupTabButton")
      .Field("m_group", &ShopGroupTabButton::m_group)
      .Method("OnClick", &ShopGroupTabButton::OnClick);
  _r.Register<EggShop>("EggShop").Method("OnBuyButton", &EggShop::OnBuyButton);
}

void RegisterShopAutomation(engine::Engine& _engine) {
  // The provider runs long after this function returned, so it captures the pointer by value; the
  // world has to live as long as the provider is called.
  engine::World* world = &_engine.world();
  // The egg shop while it is loaded (null otherwise): its states, the group shown and the ring,
  // item by item in ring order, with the texts the player reads.
  _engine.AddStateProvider("eggShop", [world]() -> nlohmann::json { return EggShopStateJson(*world); });
}

}  // namespace game
