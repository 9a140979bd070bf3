/*
 * Fills the journal screen: a bar chart of minutes per day, an average line and the total figures.
 * Start creates the chart objects once, and Update watches the journal's revision, the current day
 * and the chosen range. When one of them differs from what is shown, Refresh computes the
 * statistics anew, LayoutChart fits the existing objects to them, and the texts are set.
 */
#include "game/journal/journal_menu.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/world.h"
#include "game/box/box_menu_resources.h"
#include "game/journal/journal_list.h"
#include "game/save/game_data_utility.h"
#include "game/save/user_rest_journal_data.h"

namespace game {

namespace {

constexpr engine::Color Rgb(uint32_t _hex, float _a = 1.0f) {
  return {static_cast<float>((_hex >> 16) & 0xFF) / 255.0f, static_cast<float>((_hex >> 8) & 0xFF) / 255.0f,
          static_cast<float>(_hex & 0xFF) / 255.0f, _a};
}

constexpr engine::Color BAR_SUCCESS_COLOR = Rgb(0x7C6CF2);
constexpr engine::Color BAR_OTHER_COLOR = Rgb(0xC9C3E6);
constexpr engine::Color BAR_EMPTY_COLOR = Rgb(0xE9E5F5);
constexpr engine::Color AVERAGE_COLOR = Rgb(0xFFB3D1);
constexpr engine::Color TEXT_COLOR = Rgb(0x3A2E4F);
constexpr engine::Color TEXT_SOFT_COLOR = Rgb(0x7A6E90);
constexpr float LABEL_HEIGHT = 30.0f;

}  // namespace

void JournalMenu::Start() {
  // The rows show each anima's icon from the box's atlases.
  BoxMenuResources::Initialize();
  BoxMenuResources::LoadIcons();
  BuildChart();
}

// Counterpart of the Initialize in Start. JournalList takes its icons from the same store without
// loading them itself, so it depends on this menu for them.
void JournalMenu::OnDestroy() { BoxMenuResources::Dispose(); }

// Only records the choice; the next Update sees that it differs from m_shownRange and refreshes.
void JournalMenu::OnChangeRange(bool _isMonth) { m_rangeDays = _isMonth ? MONTH_DAYS : WEEK_DAYS; }

void JournalMenu::SetText(const char* _name, const std::string& _text) {
  engine::GameObject* obj = gameObject().FindDescendant(_name, true);
  engine::Text* text = obj ? obj->GetComponent<engine::Text>() : nullptr;
  // A missing object is passed over, and an unchanged text is not set again.
  if (text && text->text() != _text) text->SetText(_text);
}

// Creates bars, labels and values for a full month up front, so that switching the range only
// shows or hides them. Without a ChartArea nothing is made, and LayoutChart returns at once.
void JournalMenu::BuildChart() {
  engine::GameObject* area = gameObject().FindDescendant("ChartArea", true);
  if (!area) return;
  m_chartArea = area;
  for (uint32_t i = 0; i < MONTH_DAYS; ++i) {
    Bar b;
    engine::GameObject* bar = area->CreateChild(fmt::format("Bar{:02}", i));
    auto* image = bar->AddComponent<engine::Image>();
    image->m_raycastTarget = false;
    b.bar = bar;
    engine::GameObject* label = area->CreateChild(fmt::format("BarLabel{:02}", i));
    auto* text = label->AddComponent<engine::Text>();
    text->m_color = TEXT_SOFT_COLOR;
    b.label = label;
    engine::GameObject* value = area->CreateChild(fmt::format("BarValue{:02}", i));
    auto* valueText = value->AddComponent<engine::Text>();
    valueText->m_color = TEXT_COLOR;
    valueText->m_fontSize = 18.0f;
    valueText->m_bold = true;
    b.value = value;
    m_bars.push_back(b);
  }
  engine::GameObject* line = area->CreateChild("AverageLine");
  auto* lineImage = line->AddComponent<engine::Image>();
  lineImage->m_color = AVERAGE_COLOR;
  lineImage->m_cornerRadius = 2.0f;
  lineImage->m_raycastTarget = false;
  m_averageLine = line;
  engine::GameObject* avg = area->CreateChild("AverageText");
  auto* avgText = avg->AddComponent<engine::Text>();
  avgText->m_fontSize = 18.0f;
  avgText->m_bold = true;
  avgText->m_color = Rgb(0xD0608F);
  avgText->m_align = engine::Text::Align::LEFT;
  m_averageText = avg;
}

void JournalMenu::LayoutChart() {
  engine::GameObject* area = m_chartArea.Get();
  if (!area) return;
  const engine::Vec2 size = area->transform().size;
  const float barsHeight = size.y - LABEL_HEIGHT;
  const float top = -size.y * 0.5f;
  // The y axis points down. For an area 230 high, top is -115, the bars have 200 and base is 85,
  // with the labels in the 30 below it.
  const float base = top + barsHeight;  // the bars stand on this line
  const uint32_t days = static_cast<uint32_t>(m_stats.bars.size());
  // An area 700 wide gives a week slots of 100 with bars of 56, and 30 days slots of about 23 with
  // bars of about 16. The lower bound of 1 avoids a division by zero when there are no days.
  const float slot = size.x / static_cast<float>(std::max<uint32_t>(days, 1));
  const bool isWeek = days <= WEEK_DAYS;
  const float barWidth = slot * (isWeek ? 0.56f : 0.7f);
  // A little room above the highest bar for its value.
  const float scaleMinutes = std::max(1.0f, static_cast<float>(m_stats.maxMinutes) * 1.18f);
  for (size_t i = 0; i < m_bars.size(); ++i) {
    engine::GameObject* bar = m_bars[i].bar.Get();
    engine::GameObject* label = m_bars[i].label.Get();
    engine::GameObject* value = m_bars[i].value.Get();
    if (!bar || !label || !value) continue;
    const bool shown = i < days;
    bar->SetActive(shown);
    label->SetActive(shown);
    if (!shown) {
      value->SetActive(false);
      continue;
    }
    const JournalDayBar& d = m_stats.bars[i];
    // Centres the bar in its slot: in an area 700 wide with 7 days, the first is at -350 + 50 =
    // -300.
    const float x = -size.x * 0.5f + slot * (static_cast<float>(i) + 0.5f);
    // With 200 of bar height and a highest day of 100 minutes, the scale is 118 and that bar is
    // about 169 high. A day of 2 minutes would get 3.4 and is raised to 6, so it still stands
    // above the stub of 4 that marks an empty day.
    const float h = d.minutes == 0 ? 4.0f : std::max(6.0f, barsHeight * static_cast<float>(d.minutes) / scaleMinutes);
    bar->transform().position = {x, base - h * 0.5f, 0.0f};
    bar->transform().size = {barWidth, h};
    auto* image = bar->GetComponent<engine::Image>();
    // One successful rest is enough for the success colour, whatever the day's other rests were.
    image->m_color = d.minutes == 0 ? BAR_EMPTY_COLOR : d.successNum > 0 ? BAR_SUCCESS_COLOR : BAR_OTHER_COLOR;
    image->m_cornerRadius = std::min(barWidth * 0.5f, isWeek ? 12.0f : 5.0f);

    label->transform().position = {x, base + LABEL_HEIGHT * 0.5f + 2.0f, 0.0f};
    label->transform().size = {slot, LABEL_HEIGHT};
    auto* text = label->GetComponent<engine::Text>();
    // The last bar is taken as today, so the statistics must list the days from oldest to newest.
    const bool isToday = i + 1 == days;
    const char* name = WeekdayName(d.weekday);
    // The narrow month slots have room for only the first letter of the weekday.
    text->SetText(isWeek ? std::string(name) : std::string(1, name[0]));
    text->m_fontSize = isWeek ? 22.0f : 16.0f;
    text->m_bold = isToday;
    text->m_color = isToday ? TEXT_COLOR : TEXT_SOFT_COLOR;

    value->SetActive(isWeek && d.minutes > 0);
    // Subtracting h reaches the top of the bar, and 14 more puts the number's centre above it.
    value->transform().position = {x, base - h - 14.0f, 0.0f};
    value->transform().size = {slot, 24.0f};
    value->GetComponent<engine::Text>()->SetText(std::to_string(d.minutes));
  }
  if (engine::GameObject* line = m_averageLine.Get()) {
    // Uses the same scale as the bars, so the line can be compared with them: an average of 59 on
    // a scale of 118 lies at half the bar height.
    const float y = base - barsHeight * m_stats.averageMinutes / scaleMinutes;
    line->SetActive(m_stats.averageMinutes > 0.0f);
    // Behind the bars and their values (siblings farther away are drawn first).
    line->transform().position = {0.0f, y, 1.0f};
    line->transform().size = {size.x, 3.0f};
    if (engine::GameObject* avg = m_averageText.Get()) {
      avg->SetActive(m_stats.averageMinutes > 0.0f);
      // A legend above the bars, in the line's colour, where no bar or value can cover it.
      avg->transform().size = {400.0f, 22.0f};
      // The box is 400 wide, so a centre 200 from the left edge lines its text up with the area's
      // left side.
      avg->transform().position = {-size.x * 0.5f + 200.0f, top - 18.0f, 0.0f};
      avg->GetComponent<engine::Text>()->SetText(
          fmt::format("\u2014 average {:.0f} min a day", std::round(m_stats.averageMinutes)));
    }
  }
}

void JournalMenu::Refresh() {
  const UserRestJournalData* journal = GameDataUtility::GetUserRestJournalData();
  if (!journal) return;
  // One clock reading serves both the statistics and m_today, so they cannot fall on different
  // sides of midnight.
  const int64_t now = world().engine().clock().NowTicks();
  m_stats = ComputeJournalStats(*journal, now, m_rangeDays);
  // The revision, day and range are stored as the state now shown. Update compares against them,
  // and a value left out here would bring a recalculation on every frame.
  m_revision = journal->Revision();
  m_today = UserRestJournalData::DayOf(now);
  m_shownRange = m_rangeDays;
  LayoutChart();
  SetText("ChartTitle", m_rangeDays == WEEK_DAYS ? "Minutes rested, last 7 days" : "Minutes rested, last 30 days");
  SetText("StreakCurrentValue", std::to_string(m_stats.currentStreak));
  SetText("StreakBestValue", std::to_string(m_stats.bestStreak));
  SetText("TotalRestsValue", std::to_string(m_stats.restNum));
  SetText("TotalSuccessValue", fmt::format("{}%", m_stats.SuccessPercent()));
  // Dividing by 3600 turns seconds into hours: 5400 is shown as 1.5.
  SetText("TotalHoursValue", fmt::format("{:.1f}", static_cast<double>(m_stats.countTime) / 3600.0));
  SetText("TotalStarsValue", std::to_string(m_stats.stars));
  if (engine::GameObject* empty = gameObject().FindDescendant("RestListEmpty", true))
    empty->SetActive(journal->Entries().empty());
}

void JournalMenu::Update(float /*_deltaTime*/) {
  const UserRestJournalData* journal = GameDataUtility::GetUserRestJournalData();
  // Without a journal the screen keeps what it showed last.
  if (!journal) return;
  // Recomputed only when something it shows changed: a new rest, a new day, the range.
  const int64_t today = UserRestJournalData::DayOf(world().engine().clock().NowTicks());
  if (journal->Revision() != m_revision || today != m_today || m_rangeDays != m_shownRange) Refresh();
}

}  // namespace game
