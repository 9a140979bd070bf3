// The box screen's list: the manager that builds one cell per owned anima (from the atlases of
// `BoxMenuResources`, placed by `BoxScrollView`), keeps the cursor on the chosen one, shows its
// model, sorts, marks favourites and sends anima away.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "game/box/box_content.h"
#include "game/box/box_menu_resources.h"
#include "game/box/box_scroll_view.h"
#include "game/resources/resource_manager.h"

namespace game {

class BoxSellWindow;

class BoxManager : public engine::Component {
 public:
  engine::Weak<engine::GameObject> m_boxCanvas;
  engine::Weak<engine::GameObject> m_boxImageContentsRoot;
  engine::Weak<engine::GameObject> m_selectCuesorImage;
  engine::Weak<engine::Toggle> m_selectFavoriteImage;
  engine::Weak<engine::GameObject> m_boxAnimaModel;
  engine::Weak<engine::GameObject> m_sellWindowObject;
  std::vector<BoxContent*> m_boxContentsList;
  engine::Weak<BoxContent> m_selectContent;
  bool m_isBuild = false;
  // The contents root and its children's version when m_boxContentsList was last made.
  const engine::GameObject* m_refreshedRoot = nullptr;
  uint64_t m_refreshedVersion = 0;
  BoxContentSorter::SortType m_sortType = BoxContentSorter::SortType::kUserAnimaId;

  // Set in the scene: where the preview model of the chosen anima stands, and its scale.
  engine::Vec3 m_modelPosition{0.0f, -380.0f, 0.0f};
  float m_modelScale = 0.75f;

  void Start() override;
  void Update(float _deltaTime) override;
  void OnDestroy() override;

  void SetSortTypeUserAnimaId() noexcept { m_sortType = BoxContentSorter::SortType::kUserAnimaId; }
  void SetSortTypeAnimaId() noexcept { m_sortType = BoxContentSorter::SortType::kAnimaId; }
  void SetSortTypeName() noexcept { m_sortType = BoxContentSorter::SortType::kName; }
  void SetSortTypeFavorite() noexcept { m_sortType = BoxContentSorter::SortType::kFavorite; }
  void SetSortTypeLevel() noexcept { m_sortType = BoxContentSorter::SortType::kLevel; }
  void SetSortTypeRare() noexcept { m_sortType = BoxContentSorter::SortType::kRare; }
  // The sort buttons: set the order and sort at once.
  void OnSortButtonUserAnimaId();
  void OnSortButtonAnimaId();
  void OnSortButtonName();
  void OnSortButtonFavorite();
  void OnSortButtonLevel();
  void OnSortButtonRare();

  void OnSortContentsObject();
  // What the favourite toggle does when the player changes it.
  void OnSwitchFavorite();
  // Bound to the toggle's change; the record decides the new value, not the toggle.
  void OnFavoriteToggleChanged(bool /*_isOn*/) { OnSwitchFavorite(); }
  // Bound to "Button_sell".
  void OnSellCurrentContent();
  void LoadSelectAnimaModel();
  void UnloadAnimaModel();

  void OnUpdateCursorContent(BoxContent* _selectContent);
  void DeleteContent(BoxContent* _content);

  [[nodiscard]] BoxScrollView* scrollView() const noexcept { return m_scrollView.Get(); }
  [[nodiscard]] BoxContent* selectContent() const noexcept { return m_selectContent.Get(); }
  // Where a cell is in the grid, or -1.
  [[nodiscard]] int64_t IndexOf(const BoxContent* _content) const noexcept;

  // Makes a cell's four image layers and its level plate under it (done once, when the cell is
  // first shown).
  void MakeLayers(BoxContent& _content);

  // "an00012_7": the part of a cell's and its layers' names that names its anima.
  [[nodiscard]] static std::string ContentNamePart(uint32_t _animaID, uint32_t _userAnimaID);
  // The frame grade of a level: 0 below 10, one more each ten levels, 5 from level 50.
  [[nodiscard]] static constexpr uint32_t CalcFrameGrade(uint32_t _level) noexcept { return _level >= 50 ? 5 : _level / 10; }

 private:
  void Build();
  void RefreshContentsList();
  // Points every cell at its record again after the box record's list moved in memory, drops
  // cells whose anima left the list and adds cells for anima that joined it.
  void Rebind();
  BoxContent* MakeContent(engine::GameObject& _root, UserAnimaBoxDataInfo& _info);
  engine::SpritePtr FindSprite(const std::string& _name);
  void SetSellButtons(bool _isFavorite);
  void PlaceModel();
  void UpdateCursor();
  engine::Task ShowWarningLastSendMsgWinOK();

  engine::Weak<BoxScrollView> m_scrollView;
  // Found once at start, before the grid fills the canvas with cells to search through.
  engine::Weak<engine::GameObject> m_sellButton;
  engine::Weak<engine::GameObject> m_sellButtonDeactive;
  engine::Weak<engine::Image> m_sortButtonImages[BoxContentSorter::SORT_TYPE_NUM];
  std::unordered_map<std::string, engine::SpritePtr> m_spriteCache;
  // What the cells were pointed at: the list's storage and length.
  const void* m_boundData = nullptr;
  size_t m_boundSize = 0;
  bool m_isWarningShown = false;
};

}  // namespace game
