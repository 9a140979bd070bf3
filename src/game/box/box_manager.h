// The box screen's list: the sprite atlases of its cells (`BoxMenuResources`), the scrolling
// grid that places the cells (`BoxScrollView`) and the manager that builds one cell per owned
// anima, keeps the cursor on the chosen one, shows its model, sorts, marks favourites and sends
// anima away (`BoxManager`).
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
#include "game/resources/resource_manager.h"

namespace game {

class BoxSellWindow;

// The atlases every cell image comes from, loaded once when the box scene starts.
class BoxMenuResources {
 public:
  static constexpr const char* ATLAS_FOLDER = "UI/20_box/";
  static constexpr const char* ATLAS_NAMES[] = {"an_icons01", "an_icons02", "an_icons03", "rarity"};

  static inline std::unique_ptr<ResSpriteAtlasManager> m_resSpriteAtlasManager;
  static inline std::unique_ptr<AtlasList> m_iconsAtlasList;

  static void Initialize();
  // Loads the four atlases at once, in order; one that does not load is left out.
  static void LoadIcons();
  [[nodiscard]] static engine::SpritePtr FindIcon(std::string_view _fileName);
  static void Dispose();
};

// On "WndScrollAnimas": lays the children of its content object out as a grid in sibling order
// and scrolls it vertically by drag and flick. Only the rows on screen, and a margin of rows
// around them, are active, so a box of thousands costs no more per frame than a screenful.
class BoxScrollView : public engine::Component, public engine::IPointerHandler {
 public:
  // Set in the scene.
  engine::Weak<engine::GameObject> m_content;
  int32_t m_columns = 5;
  engine::Vec2 m_cellSize{120.0f, 120.0f};
  engine::Vec2 m_spacing{10.0f, 10.0f};
  float m_padding = 10.0f;
  int32_t m_marginRows = 1;
  // The share of the flick speed left after one second of gliding.
  float m_decelerationRate = 0.135f;

  void Update(float _deltaTime) override;
  void OnBeginDrag(const engine::PointerEventData& _e) override;
  void OnDrag(const engine::PointerEventData& _e) override;
  void OnEndDrag(const engine::PointerEventData& _e) override;

  // The order or number of cells changed: place all of them again on the next layout.
  void MarkLayoutDirty() noexcept { m_layoutDirty = true; }
  // Places the cells now (the manager calls it before it reads positions).
  void Layout();
  // Scrolls so that the cell at this sibling index is inside the view.
  void ScrollToIndex(size_t _index);
  void SetScroll(float _scroll);
  // The cell a drag started on stays active (and placed) until the drag ends, even out of
  // view: the event system sends the finger's moves to it.
  void HoldCell(engine::GameObject* _cell) { m_heldCell = _cell; }

  [[nodiscard]] float scroll() const noexcept { return m_scroll; }
  [[nodiscard]] float maxScroll() const noexcept;
  [[nodiscard]] float velocity() const noexcept { return m_velocity; }
  [[nodiscard]] bool isDragging() const noexcept { return m_isDragging; }
  // The centre of the cell at this sibling index, in the content's own coordinates.
  [[nodiscard]] engine::Vec2 CellPosition(size_t _index) const noexcept;

 private:
  struct RowRange {
    int64_t first = 0;
    int64_t last = -1;  // inclusive; empty when last < first
  };
  [[nodiscard]] float ViewHeight() const noexcept;
  [[nodiscard]] float RowPitch() const noexcept { return m_cellSize.y + m_spacing.y; }
  [[nodiscard]] int32_t Columns() const noexcept { return m_columns > 0 ? m_columns : 1; }
  [[nodiscard]] RowRange VisibleRows() const noexcept;
  void PlaceRange(engine::GameObject& _content, RowRange _rows, bool _active);

  float m_scroll = 0.0f;
  float m_velocity = 0.0f;
  bool m_isDragging = false;
  bool m_isMovedThisFrame = false;
  bool m_layoutDirty = true;
  size_t m_laidChildCount = 0;
  float m_laidScroll = -1.0f;
  float m_laidViewHeight = -1.0f;
  RowRange m_activeRows;
  engine::Weak<engine::GameObject> m_heldCell;
};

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
