// The egg shop's group tabs ("GroupTab" with "IconAnima" and "IconStar"): which group is shown,
// marked by the selected image, as the footer marks its scene. A tab's child "Selected", when it
// has one, is shown while the tab is selected, so the choice reads even without tab pictures.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/object.h"
#include "game/core/icon_tabs.h"

namespace game {

using ShopGroupTabInfo = IconTabInfo;

class ShopGroupTab : public engine::Component {
 public:
  enum class IconType : int32_t { NONE = 0, ANIMA = 1, STAR = 2, MAX_NUM = 3 };
  static constexpr const char* SELECTED_MARK_NAME = "Selected";

  // Set in the scene.
  std::string m_AnimaIconImage, m_AnimaIconSelectImage;
  std::string m_StarIconImage, m_StarIconSelectImage;

  // Retries Initialize each frame until it succeeds.
  void Update(float _deltaTime) override;
  bool Initialize();
  void ChangeSelectIcon(IconType _type) { m_tabs.Select(_type); }
  void ChangeIcon(IconType _type, bool _isSelect) { m_tabs.Show(_type, _isSelect); }
  [[nodiscard]] IconType GetNowIconType() const noexcept { return m_tabs.Selected(); }
  [[nodiscard]] bool IsSetupEnd() const noexcept { return m_isSetupEnd; }
  [[nodiscard]] const ShopGroupTabInfo& IconInfo(IconType _type) const noexcept { return m_tabs.Info(_type); }

 private:
  IconTabs<IconType> m_tabs{SELECTED_MARK_NAME};
  bool m_isSetupEnd = false;
};

// On each tab: its button's click passes the tab's group to the shop's controller.
class ShopGroupTabButton : public engine::Component {
 public:
  int32_t m_group = 0;  // a ShopGroup number, set in the scene
  void OnClick();
};

}  // namespace game
