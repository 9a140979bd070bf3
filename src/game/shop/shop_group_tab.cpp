/*
 * Ties the two group tabs to their pictures, trying each frame until both exist, and hands a tab's
 * click to the shop's controller.
 */
#include "game/shop/shop_group_tab.h"

#include "engine/ui.h"
#include "engine/world.h"
#include "game/shop/egg_shop.h"

namespace game {

void ShopGroupTab::Update(float /*_deltaTime*/) {
  if (!m_isSetupEnd) Initialize();
}

bool ShopGroupTab::Initialize() {
  engine::GameObject* tab = world().Find("GroupTab");
  engine::GameObject* anima = tab ? tab->FindDescendant("IconAnima", false) : nullptr;
  engine::GameObject* star = tab ? tab->FindDescendant("IconStar", false) : nullptr;
  // Nothing is stored before both are found, so a failed try leaves m_tabs untouched and Update
  // simply tries again.
  if (!anima || !star) return false;
  m_tabs.Clear();
  m_tabs.Set(IconType::ANIMA, {anima, m_AnimaIconImage, m_AnimaIconSelectImage});
  m_tabs.Set(IconType::STAR, {star, m_StarIconImage, m_StarIconSelectImage});
  for (const IconType t : {IconType::ANIMA, IconType::STAR}) ChangeIcon(t, false);
  m_isSetupEnd = true;
  return true;
}

void ShopGroupTabButton::OnClick() {
  engine::GameObject* root = world().Find("EggShop");
  if (EggShop* shop = root ? root->GetComponent<EggShop>() : nullptr) shop->OnGroupTabButton(m_group);
}

}  // namespace game
