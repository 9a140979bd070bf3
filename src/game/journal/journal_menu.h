// The journal screen ("Journal"): minutes rested per day over the last 7 or 30 days as bars with
// the day names and an average line, the current and best streak, the totals and the list of
// past rests. Reached from the footer's fourth icon.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"
#include "game/journal/journal_stats.h"

namespace game {

class JournalMenu : public engine::Component {
 public:
  static constexpr uint32_t WEEK_DAYS = 7;
  static constexpr uint32_t MONTH_DAYS = 30;

  void Start() override;
  void Update(float _deltaTime) override;
  void OnDestroy() override;

  // The toggle "ChartRangeToggle": on shows the last 30 days, off the last 7.
  void OnChangeRange(bool _isMonth);
  [[nodiscard]] uint32_t RangeDays() const noexcept { return m_rangeDays; }
  // What the screen shows now (recomputed when the journal, the day or the range changes).
  [[nodiscard]] const JournalStats& Stats() const noexcept { return m_stats; }

 private:
  void Refresh();
  void BuildChart();
  void LayoutChart();
  void SetText(const char* _name, const std::string& _text);

  uint32_t m_rangeDays = WEEK_DAYS;
  JournalStats m_stats;
  uint64_t m_revision = ~0ull;
  int64_t m_today = -1;
  uint32_t m_shownRange = 0;
  engine::Weak<engine::GameObject> m_chartArea;
  struct Bar {
    engine::Weak<engine::GameObject> bar;
    engine::Weak<engine::GameObject> label;
    engine::Weak<engine::GameObject> value;
  };
  std::vector<Bar> m_bars;
  engine::Weak<engine::GameObject> m_averageLine;
  engine::Weak<engine::GameObject> m_averageText;
};

}  // namespace game
