// The box screen's scrolling grid of cells.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/object.h"
#include "engine/ui.h"

namespace game {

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

}  // namespace game
