// A row of icon tabs of which at most one is selected: each tab's image shows its selected or
// its plain sprite, and a mark under the tab (a child of the given name, where the layout gives
// one) shows only while the tab is the selected one. The footer and the egg shop's group tabs
// are two such rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/object.h"
#include "engine/ui.h"

namespace game {

struct IconTabInfo {
  engine::Weak<engine::GameObject> IconObj;  // may be absent
  std::string IconImage;                     // sprite when not selected
  std::string IconSelectImage;               // sprite when selected
};

// `IconType` is an enum of int32_t with NONE = 0 and MAX_NUM after the last tab.
template <class IconType>
class IconTabs {
 public:
  explicit IconTabs(const char* _markName) noexcept : m_markName(_markName) {}

  // The tab's place in the list; 0 (no tab) for NONE and for values out of range.
  [[nodiscard]] static size_t Slot(IconType _type) noexcept {
    const auto i = static_cast<int32_t>(_type);
    return i > 0 && i < static_cast<int32_t>(IconType::MAX_NUM) ? static_cast<size_t>(i) : 0;
  }

  // Forgets every tab and the selection.
  void Clear() noexcept { m_infos = {}; }
  void Set(IconType _type, IconTabInfo _info) { m_infos[Slot(_type)] = std::move(_info); }
  [[nodiscard]] const IconTabInfo& Info(IconType _type) const noexcept { return m_infos[Slot(_type)]; }
  [[nodiscard]] IconType Selected() const noexcept { return m_selected; }

  // Unmarks the tab selected so far and marks `_type`; nothing when it is selected already.
  void Select(IconType _type) {
    if (_type == m_selected) return;
    if (m_selected != IconType::NONE) Show(m_selected, false);
    Show(_type, true);
    m_selected = _type;
  }

  // Shows one tab as selected or not, without changing which one is selected.
  void Show(IconType _type, bool _isSelect) {
    const size_t slot = Slot(_type);
    if (slot == 0) return;
    const IconTabInfo& info = m_infos[slot];
    engine::GameObject* icon = info.IconObj.Get();
    if (!icon) return;
    if (auto* image = icon->GetComponent<engine::Image>()) image->m_sprite = _isSelect ? info.IconSelectImage : info.IconImage;
    if (engine::GameObject* mark = icon->FindChild(m_markName)) mark->SetActive(_isSelect);
  }

 private:
  const char* m_markName;
  std::array<IconTabInfo, static_cast<size_t>(IconType::MAX_NUM)> m_infos{};
  IconType m_selected = IconType::NONE;
};

}  // namespace game
