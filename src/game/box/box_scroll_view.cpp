/*
 * Lays the content's children out as a scrolling grid and keeps only the rows in view, plus a
 * margin, active. Dragging, flicking and ScrollToIndex change just the scroll offset, which
 * SetScroll clamps; Update then calls Layout, which turns the offset into cell positions. Layout
 * remembers what it last placed, so an unchanged frame costs almost nothing and a plain scroll
 * touches only the rows that left or are in view.
 */
#include "game/box/box_scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/world.h"

namespace game {

float BoxScrollView::ViewHeight() const noexcept { return gameObject().transform().size.y; }

float BoxScrollView::maxScroll() const noexcept {
  const engine::GameObject* content = m_content.Get();
  const size_t count = content ? content->childCount() : 0;
  const size_t cols = static_cast<size_t>(Columns());
  // Rounds up so a part-filled last row counts: 10 cells in 4 columns give 13 / 4 = 3 rows.
  // Columns() must be at least 1, as it is the divisor.
  const size_t rows = (count + cols - 1) / cols;
  // An empty grid has to leave here, because rows is unsigned and rows - 1 below would wrap to a
  // huge number.
  if (rows == 0) return 0.0f;
  const float height = m_padding * 2.0f + static_cast<float>(rows) * m_cellSize.y + static_cast<float>(rows - 1) * m_spacing.y;
  return std::max(0.0f, height - ViewHeight());
}

void BoxScrollView::SetScroll(float _scroll) { m_scroll = std::clamp(_scroll, 0.0f, maxScroll()); }

// Gives the cell's centre measured from the middle of the view, with y growing row by row. With 4
// columns 100 wide and 10 apart the grid is 430 wide, so column 0 sits at -215 + 50 = -165 and
// column 3 at 165.
engine::Vec2 BoxScrollView::CellPosition(size_t _index) const noexcept {
  const size_t cols = static_cast<size_t>(Columns());
  const size_t row = _index / cols;
  const size_t col = _index % cols;
  const float gridWidth = static_cast<float>(cols) * m_cellSize.x + static_cast<float>(cols - 1) * m_spacing.x;
  const float x = -gridWidth * 0.5f + static_cast<float>(col) * (m_cellSize.x + m_spacing.x) + m_cellSize.x * 0.5f;
  const float y = -ViewHeight() * 0.5f + m_padding + static_cast<float>(row) * RowPitch() + m_cellSize.y * 0.5f - m_scroll;
  return {x, y};
}

// With a pitch of 110, padding 10, scroll 250 and a view 400 high, the rows are floor(240 / 110) =
// 2 to floor(640 / 110) = 5 before the margin widens them. An empty grid gives last = -1, below
// first, so loops over the range do not run.
BoxScrollView::RowRange BoxScrollView::VisibleRows() const noexcept {
  const engine::GameObject* content = m_content.Get();
  const int64_t count = content ? static_cast<int64_t>(content->childCount()) : 0;
  const int64_t cols = Columns();
  const int64_t rows = (count + cols - 1) / cols;
  const float pitch = RowPitch() > 0.0f ? RowPitch() : 1.0f;
  RowRange r;
  r.first = static_cast<int64_t>(std::floor((m_scroll - m_padding) / pitch)) - m_marginRows;
  r.last = static_cast<int64_t>(std::floor((m_scroll + ViewHeight() - m_padding) / pitch)) + m_marginRows;
  r.first = std::max<int64_t>(r.first, 0);
  r.last = std::min<int64_t>(r.last, rows - 1);
  return r;
}

void BoxScrollView::PlaceRange(engine::GameObject& _content, RowRange _rows, bool _active) {
  const int64_t cols = Columns();
  const int64_t count = static_cast<int64_t>(_content.childCount());
  for (int64_t row = _rows.first; row <= _rows.last; ++row) {
    for (int64_t col = 0; col < cols; ++col) {
      const int64_t i = row * cols + col;
      // The last row may be short; every later index is past the end too, so the whole walk stops.
      if (i >= count) return;
      engine::GameObject* cell = _content.GetChild(static_cast<size_t>(i));
      // The held cell is placed and kept active even when its row is being switched off.
      if (_active || cell == m_heldCell.Get()) {
        const engine::Vec2 p = CellPosition(static_cast<size_t>(i));
        cell->transform().position = {p.x, p.y, 0.0f};
        cell->transform().size = m_cellSize;
        if (!cell->activeSelf()) cell->SetActive(true);
      } else if (cell->activeSelf()) {
        cell->SetActive(false);
      }
    }
  }
}

void BoxScrollView::Layout() {
  engine::GameObject* content = m_content.Get();
  if (!content) return;
  const size_t count = content->childCount();
  const float viewHeight = ViewHeight();
  const bool everything = m_layoutDirty || count != m_laidChildCount || viewHeight != m_laidViewHeight;
  // Clamped before the comparison below, since fewer cells or a taller view can lower the limit
  // without anyone scrolling.
  m_scroll = std::clamp(m_scroll, 0.0f, maxScroll());
  if (!everything && m_scroll == m_laidScroll) return;
  const RowRange rows = VisibleRows();
  if (everything) {
    // After a change in the cells, the old active rows no longer say which cells are on, so every
    // cell outside the view is checked.
    const int64_t cols = Columns();
    for (size_t i = 0; i < count; ++i) {
      const int64_t row = static_cast<int64_t>(i) / cols;
      if (row >= rows.first && row <= rows.last) continue;
      engine::GameObject* cell = content->GetChild(i);
      if (cell == m_heldCell.Get()) {
        PlaceRange(*content, RowRange{row, row}, false);
        continue;
      }
      if (cell->activeSelf()) cell->SetActive(false);
    }
  } else {
    // Only the rows that left the view change, besides the rows in it.
    for (int64_t row = m_activeRows.first; row <= m_activeRows.last; ++row) {
      if (row >= rows.first && row <= rows.last) continue;
      PlaceRange(*content, RowRange{row, row}, false);
    }
  }
  PlaceRange(*content, rows, true);
  // Once its row has left the active range, neither pass above reaches the held cell on later
  // scrolls, so it is moved here to keep following the grid.
  if (engine::GameObject* held = m_heldCell.Get(); held && held->parent() == content) {
    const size_t index = held->GetSiblingIndex();
    const int64_t row = static_cast<int64_t>(index) / Columns();
    if (row < rows.first || row > rows.last) {
      const engine::Vec2 p = CellPosition(index);
      held->transform().position = {p.x, p.y, 0.0f};
    }
  }
  m_activeRows = rows;
  m_layoutDirty = false;
  m_laidChildCount = count;
  m_laidScroll = m_scroll;
  m_laidViewHeight = viewHeight;
}

// Scrolls only as far as needed to show the row with its padding. With padding 10, cells 100 high,
// pitch 110 and a view of 400 at scroll 0, row 4 spans 450 to 550, so the scroll becomes 560 - 400
// = 160; row 2 ends at 330 and moves nothing.
void BoxScrollView::ScrollToIndex(size_t _index) {
  const size_t row = _index / static_cast<size_t>(Columns());
  const float top = m_padding + static_cast<float>(row) * RowPitch();
  const float bottom = top + m_cellSize.y;
  if (top - m_padding < m_scroll) {
    SetScroll(top - m_padding);
  } else if (bottom + m_padding > m_scroll + ViewHeight()) {
    SetScroll(bottom + m_padding - ViewHeight());
  }
}

void BoxScrollView::OnBeginDrag(const engine::PointerEventData& /*_e*/) {
  m_isDragging = true;
  m_velocity = 0.0f;
}

void BoxScrollView::OnDrag(const engine::PointerEventData& _e) {
  if (!m_isDragging) return;
  SetScroll(m_scroll - _e.delta.y);
  const float dt = world().deltaTime();
  // A moving average, so that one uneven frame does not decide the flick.
  if (dt > 0.0f) m_velocity = 0.6f * (-_e.delta.y / dt) + 0.4f * m_velocity;
  m_isMovedThisFrame = true;
}

void BoxScrollView::OnEndDrag(const engine::PointerEventData& /*_e*/) {
  m_isDragging = false;
  if (m_heldCell) {
    m_heldCell.Reset();
    // The count and scroll may be unchanged, so without this Layout would return early and leave
    // the released cell active outside the view.
    MarkLayoutDirty();
  }
}

void BoxScrollView::Update(float _deltaTime) {
  if (m_isDragging) {
    // A finger held still before it lifts does not fling.
    if (!m_isMovedThisFrame) m_velocity = 0.0f;
    m_isMovedThisFrame = false;
  } else if (m_velocity != 0.0f) {
    const float before = m_scroll;
    SetScroll(m_scroll + m_velocity * _deltaTime);
    // The rate is the share of speed left after one second, whatever the frame rate: at 0.1, a
    // speed of 1000 falls to 100 in a second.
    m_velocity *= std::pow(std::clamp(m_decelerationRate, 0.0f, 1.0f), _deltaTime);
    // Stops the glide when it is barely moving or when the clamp held the scroll at an end.
    if (std::fabs(m_velocity) < 5.0f || m_scroll == before) m_velocity = 0.0f;
  }
  Layout();
}

}  // namespace game
