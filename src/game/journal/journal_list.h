// The journal's scrolling list of past rests, newest first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"

namespace game {

class UserRestJournalData;

// On "RestList": a fixed pool of rows, as many as fit in the view and one more, bound to the
// entries at the scroll position. Scrolling rebinds the rows' texts and moves them; nothing is
// made per entry, so a journal of ten thousand rests costs what a screenful costs.
class JournalList : public engine::Component, public engine::IPointerHandler {
 public:
  // Set in the scene.
  float m_rowHeight = 76.0f;
  float m_spacing = 8.0f;
  float m_padding = 12.0f;
  // The share of the flick speed left after one second of gliding.
  float m_decelerationRate = 0.135f;

  void Start() override;
  void Update(float _deltaTime) override;
  void OnBeginDrag(const engine::PointerEventData& _e) override;
  void OnDrag(const engine::PointerEventData& _e) override;
  void OnEndDrag(const engine::PointerEventData& _e) override;

  // The entries changed: rebind every row.
  void MarkDirty() noexcept { m_dirty = true; }
  void SetScroll(float _scroll);
  [[nodiscard]] float scroll() const noexcept { return m_scroll; }
  [[nodiscard]] float maxScroll() const noexcept;
  // The rest ids the rows show, top to bottom (the rows in view only).
  [[nodiscard]] std::vector<uint32_t> ShownRestIDs() const;
  [[nodiscard]] size_t RowCount() const noexcept { return m_rows.size(); }

 private:
  struct Row {
    engine::Weak<engine::GameObject> obj;
    engine::Weak<engine::Image> icon;
    engine::Weak<engine::Text> date;
    engine::Weak<engine::Text> time;
    engine::Weak<engine::Text> length;
    engine::Weak<engine::Image> outcomePlate;
    engine::Weak<engine::Text> outcome;
    engine::Weak<engine::Text> stars;
    int64_t boundIndex = -1;  // the entry shown (index from the newest), -1 for none
    uint32_t boundRestID = 0;
  };
  void BuildRows();
  void Layout();
  void Bind(Row& _row, int64_t _index, const UserRestJournalData& _journal);
  [[nodiscard]] float ViewHeight() const noexcept { return gameObject().transform().size.y; }
  [[nodiscard]] float Pitch() const noexcept { return m_rowHeight + m_spacing; }
  [[nodiscard]] size_t EntryCount() const noexcept;

  std::vector<Row> m_rows;
  float m_scroll = 0.0f;
  float m_velocity = 0.0f;
  bool m_isDragging = false;
  bool m_isMovedThisFrame = false;
  bool m_dirty = true;
  float m_laidScroll = -1.0f;
  uint64_t m_revision = ~0ull;
};

}  // namespace game
