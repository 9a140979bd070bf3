/*
 * Gathers the loaded egg shop into one JSON object. The controller is found by its object's name,
 * the ring's items come through its ShopManager, and the texts and the tab are looked up by name
 * in the world. Once the controller exists, a missing part gives an empty value, false, zero or
 * NONE instead of dropping its key, so a script can read the same keys at any moment of loading.
 */
#include "game/shop/egg_shop_state.h"

#include <string>

#include "engine/ui.h"
#include "engine/world.h"
#include "game/save/game_data_utility.h"
#include "game/save/user_anima_box_data.h"
#include "game/scenes/game_utility.h"
#include "game/shop/egg_shop.h"
#include "game/shop/shop_group_tab.h"
#include "game/shop/shop_item.h"
#include "game/shop/shop_manager.h"

namespace game {
namespace {

// Alpha is left out: a blackened silhouette reads [0, 0, 0] and an anima beside the current one
// about 0.7 three times.
nlohmann::json ColorJson(const engine::Color& _c) { return nlohmann::json::array({_c.r, _c.g, _c.b}); }

// An empty result does not tell a missing object, child or Text component from a text that is
// empty.
std::string TextOf(engine::World& _world, const char* _name, const char* _child = nullptr) {
  engine::GameObject* obj = _world.Find(_name);
  if (obj && _child) obj = obj->FindChild(_child);
  const engine::Text* text = obj ? obj->GetComponent<engine::Text>() : nullptr;
  return text ? text->text() : std::string();
}

}  // namespace

nlohmann::json EggShopStateJson(engine::World& _world) {
  engine::GameObject* root = _world.Find("EggShop");
  const EggShop* shop = root ? root->GetComponent<EggShop>() : nullptr;
  if (!shop) return nullptr;
  const ShopManager* mgr = shop->m_ShopMgr.Get();
  nlohmann::json items = nlohmann::json::array();
  if (mgr) {
    for (size_t i = 0; i < mgr->ItemCount(); ++i) {
      const ShopItem* item = mgr->ItemAt(i);
      // A destroyed item is skipped, so the list can be shorter than ItemCount; the angle still
      // uses the ring index and stays right for its item.
      if (!item) continue;
      // The mark is a child of the model, so an item without a model reports false, just like one
      // whose mark is switched off.
      const engine::GameObject* question =
          item->GetItemObject() ? item->GetItemObject()->FindChild(ShopItem::QUESTION_EFFECT_NAME) : nullptr;
      items.push_back({{"id", item->GetId()},
                       {"name", item->GetName()},
                       {"itemTypeId", item->GetItemTypeId()},
                       {"price", item->GetPrice()},
                       {"silhouette", item->IsSilhouette()},
                       {"built", item->IsBuild()},
                       {"angle", mgr->ItemAngle(i)},
                       {"color", ColorJson(item->GetMaterialColor())},
                       {"glossiness", item->GetMaterialGlossiness()},
                       {"question", question != nullptr && question->activeSelf()}});
    }
  }
  // The star row counts only while its root is active, so a sprite name left on a hidden row is
  // not reported.
  const engine::GameObject* rootRare = shop->m_rootRareObj.Get();
  const engine::Image* rare = shop->m_rareImage.Get();
  engine::GameObject* canvas = GameUtility::GetGlobalCanvas();
  engine::GameObject* confirm = canvas ? canvas->FindDescendant("CoinPayConfirmWin", true) : nullptr;
  engine::GameObject* confirmTextObj = confirm ? confirm->FindDescendant("Text", true) : nullptr;
  const engine::Text* confirmText = confirmTextObj ? confirmTextObj->GetComponent<engine::Text>() : nullptr;
  const UserAnimaBoxData* box = GameDataUtility::GetUserAnimaBoxData();
  engine::GameObject* tabObj = _world.Find("GroupTab");
  const ShopGroupTab* tab = tabObj ? tabObj->GetComponent<ShopGroupTab>() : nullptr;
  // Each entry is a pair that starts with a string, which is what makes nlohmann::json build an
  // object here; one entry of another shape would turn the whole into an array.
  return {{"sceneState", EggShop::SceneStateName(shop->m_sceneState)},
          {"sceneSubState", EggShop::SceneSubStateName(shop->m_sceneSubState)},
          {"group", static_cast<int32_t>(shop->m_currentShopGroup)},
          {"subGroup", mgr ? mgr->m_currentSubGroup : 0},
          {"selectIdx", mgr ? mgr->m_shopItemSelectIdx : 0},
          {"nextVec", mgr ? mgr->m_shopItemNextVec : 0},
          {"moveAngle", mgr ? mgr->m_fMoveAngle : 0.0f},
          {"autoMoving", mgr && mgr->IsAutoNextMoving()},
          {"ringShown", mgr && mgr->IsRingShown()},
          {"buying", shop->IsBuying()},
          {"items", std::move(items)},
          {"itemName", TextOf(_world, "ItemNameText")},
          {"price", TextOf(_world, "PriceText")},
          {"explanation", TextOf(_world, "ItemExplanation", "Text")},
          {"subGroupTitle", TextOf(_world, "SubGroupTitle", "Text")},
          {"subGroupDetail", TextOf(_world, "SubGroupDetail", "Text")},
          {"rare", rootRare && rootRare->activeSelf() && rare ? rare->m_sprite : std::string()},
          {"confirmText", confirmText ? confirmText->text() : std::string()},
          {"tab", static_cast<int32_t>(tab ? tab->GetNowIconType() : ShopGroupTab::IconType::NONE)},
          {"boxCount", box ? box->GetUserAnimaBoxDataInfo().size() : 0}};
}

}  // namespace game
