#include "game/shop/shop_group_tab.h"

#include "engine/ui.h"
#include "engine/world.h"
#include "game/shop/egg_shop.h"

namespace game {

size_t ShopGroupTab::Slot(IconType _type) noexcept {
  const auto i = static_cast<int32_t>(_type);
  return i > 0 && i < static_cast<int32_t>(IconType::MAX_NUM) ? static_cast<size_t>(i) : 0;
}

void ShopGroupTab::Update(float /*_deltaTime*/) {
  if (!m_isSetupEnd) Initialize();
}

bool ShopGroupTab::Initialize() {
  engine::GameObject* tab = world().Find("GroupTab");
  engine::GameObject* anima = tab ? tab->FindDescendant("IconAnima", false) : nullptr;
  engine::GameObject* star = tab ? tab->FindDescendant("IconStar", false) : nullptr;
  if (!anima || !star) return false;
  m_IconInfoList = {};
  m_IconInfoList[Slot(IconType::ANIMA)] = {anima, m_AnimaIconImage, m_AnimaIconSelectImage};
  m_IconInfoList[Slot(IconType::STAR)] = {star, m_StarIconImage, m_StarIconSelectImage};
  for (const IconType t : {IconType::ANIMA, IconType::STAR}) ChangeIcon(t, false);
  m_isSetupEnd = true;
  return true;
}

void ShopGroupTab::ChangeSelectIcon(IconType _type) {
  if (_type == m_nowIconType) return;
  if (m_nowIconType != IconType::NONE) ChangeIcon(m_nowIconType, false);
  ChangeIcon(_type, true);
  m_nowIconType = _type;
}

void ShopGroupTab::ChangeIcon(IconType _type, bool _isSelect) {
  const size_t slot = Slot(_type);
  if (slot == 0) return;
  const ShopGroupTabInfo& info = m_IconInfoList[slot];
  engine::GameObject* icon = info.IconObj.Get();
  if (!icon) return;
  if (auto* image = icon->GetComponent<engine::Image>()) image->m_sprite = _isSelect ? info.IconSelectImage : info.IconImage;
  if (engine::GameObject* mark = icon->FindChild(SELECTED_MARK_NAME)) mark->SetActive(_isSelect);
}

void ShopGroupTabButton::OnClick() {
  engine::GameObject* root = world().Find("EggShop");
  if (EggShop* shop = root ? root->GetComponent<EggShop>() : nullptr) shop->OnGroupTabButton(m_group);
}

}  // namespace game
