/*
 * Shows the rest journal as a scrolling list with a small pool of reused rows. Start builds the
 * pool; after that, drag events and gliding only change the scroll position, and Layout, run at
 * the end of each Update, binds and places the rows to match. The journal's revision number tells
 * Layout when the entries have changed. Positions are measured from the centre of the view, with y
 * growing downwards.
 */
#include "game/journal/journal_list.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/world.h"
#include "game/box/box_menu_resources.h"
#include "game/journal/journal_stats.h"
#include "game/save/game_data_utility.h"
#include "game/save/user_rest_journal_data.h"

namespace game {

namespace {

// Splits 0xRRGGBB into channels from 0 to 1: 0x7A6E90 gives 122/255, 110/255 and 144/255, about
// 0.48, 0.43 and 0.56.
constexpr engine::Color Rgb(uint32_t _hex, float _a = 1.0f) {
  return {static_cast<float>((_hex >> 16) & 0xFF) / 255.0f, static_cast<float>((_hex >> 8) & 0xFF) / 255.0f,
          static_cast<float>(_hex & 0xFF) / 255.0f, _a};
}

constexpr engine::Color ROW_COLOR = Rgb(0xFFFFFF, 0.96f);
constexpr engine::Color TEXT_COLOR = Rgb(0x3A2E4F);
constexpr engine::Color TEXT_SOFT_COLOR = Rgb(0x7A6E90);
constexpr engine::Color STAR_TEXT_COLOR = Rgb(0xC8901A);

struct OutcomeLook {
  const char* glyph;
  engine::Color plate;
};
// The switch has no default, so compilers that warn about unhandled enum values can point out a
// new outcome. Values without a look of their own end at the question mark.
OutcomeLook LookOf(RestOutcome _outcome) {
  switch (_outcome) {
    case RestOutcome::SUCCESS:
      return {"\u2713", Rgb(0x6FD3A8)};
    case RestOutcome::WOKEN:
      return {"\u2600", Rgb(0xFFB3D1)};
    case RestOutcome::LEFT:
      return {"\u21A9", Rgb(0x9FD4F5)};
    case RestOutcome::QUIT:
      return {"\u2715", Rgb(0xC9C3E6)};
    case RestOutcome::MAX_NUM:
      break;
  }
  return {"?", Rgb(0xC9C3E6)};
}

engine::Text* AddText(engine::GameObject& _parent, const std::string& _name, engine::Vec2 _pos, engine::Vec2 _size,
                      float _fontSize, engine::Color _color, engine::Text::Align _align, bool _bold = false) {
  engine::GameObject* obj = _parent.CreateChild(_name);
  obj->transform().position = {_pos.x, _pos.y, 0.0f};
  obj->transform().size = _size;
  auto* text = obj->AddComponent<engine::Text>();
  text->m_fontSize = _fontSize;
  text->m_color = _color;
  text->m_align = _align;
  text->m_bold = _bold;
  return text;
}

}  // namespace

size_t JournalList::EntryCount() const noexcept {
  const UserRestJournalData* journal = GameDataUtility::GetUserRestJournalData();
  return journal ? journal->Entries().size() : 0;
}

float JournalList::maxScroll() const noexcept {
  const size_t count = EntryCount();
  // Without this return, count - 1 would wrap around to a huge unsigned number. For 10 entries at
  // the default sizes the height is 24 + 760 + 72 = 856, so a view of 600 can scroll by 256.
  if (count == 0) return 0.0f;
  const float height = m_padding * 2.0f + static_cast<float>(count) * m_rowHeight + static_cast<float>(count - 1) * m_spacing;
  return std::max(0.0f, height - ViewHeight());
}

void JournalList::SetScroll(float _scroll) { m_scroll = std::clamp(_scroll, 0.0f, maxScroll()); }

void JournalList::Start() { BuildRows(); }

void JournalList::BuildRows() {
  const float view = ViewHeight();
  // A view of 600 with a pitch of 84 needs 8 rows, and one more covers the row cut off at the
  // edge, making 9. The lower bound of 1 keeps a zero pitch from dividing. The pool is sized once,
  // so the view height and row sizes must be set before Start.
  const size_t poolSize = static_cast<size_t>(std::ceil(view / std::max(Pitch(), 1.0f))) + 1;
  const float width = gameObject().transform().size.x - m_padding * 2.0f;
  // Parts are placed from the row's centre, which puts its left edge at minus half the width.
  const float left = -width * 0.5f;
  for (size_t i = 0; i < poolSize; ++i) {
    Row row;
    // Each part named after its row ("RestRow03Stars"), so that scripts can read any of them.
    const std::string name = fmt::format("RestRow{:02}", i);
    engine::GameObject* obj = gameObject().CreateChild(name);
    obj->transform().size = {width, m_rowHeight};
    auto* plate = obj->AddComponent<engine::Image>();
    plate->m_color = ROW_COLOR;
    plate->m_cornerRadius = 18.0f;
    // The list itself takes the finger: the rows let it through.
    plate->m_raycastTarget = false;
    row.obj = obj;

    engine::GameObject* iconObj = obj->CreateChild(name + "AnimaIcon");
    const float iconSize = m_rowHeight - 12.0f;
    iconObj->transform().size = {iconSize, iconSize};
    iconObj->transform().position = {left + 8.0f + iconSize * 0.5f, 0.0f, 0.0f};
    auto* icon = iconObj->AddComponent<engine::Image>();
    icon->m_raycastTarget = false;
    row.icon = icon;

    const float textLeft = left + 16.0f + iconSize;
    // The box is 200 wide and placed by its centre, so adding 100 makes the text begin at
    // textLeft.
    row.date = AddText(*obj, name + "Date", {textLeft + 100.0f, -13.0f}, {200.0f, 30.0f}, 24.0f, TEXT_COLOR,
                       engine::Text::Align::LEFT, true);
    row.time = AddText(*obj, name + "Time", {textLeft + 100.0f, 17.0f}, {200.0f, 26.0f}, 20.0f, TEXT_SOFT_COLOR,
                       engine::Text::Align::LEFT);
    row.length = AddText(*obj, name + "Length", {40.0f, 0.0f}, {170.0f, 32.0f}, 24.0f, TEXT_COLOR, engine::Text::Align::CENTER);

    engine::GameObject* outcomeObj = obj->CreateChild(name + "Outcome");
    outcomeObj->transform().size = {44.0f, 44.0f};
    outcomeObj->transform().position = {160.0f, 0.0f, 0.0f};
    auto* outcomePlate = outcomeObj->AddComponent<engine::Image>();
    outcomePlate->m_cornerRadius = 22.0f;
    outcomePlate->m_raycastTarget = false;
    row.outcomePlate = outcomePlate;
    row.outcome = AddText(*outcomeObj, name + "Glyph", {0.0f, 0.0f}, {44.0f, 44.0f}, 26.0f, Rgb(0xFFFFFF),
                          engine::Text::Align::CENTER, true);

    row.stars = AddText(*obj, name + "Stars", {width * 0.5f - 70.0f, 0.0f}, {116.0f, 32.0f}, 24.0f, STAR_TEXT_COLOR,
                        engine::Text::Align::RIGHT, true);
    // Rows stay hidden until Layout has an entry for them.
    obj->SetActive(false);
    m_rows.push_back(std::move(row));
  }
  m_dirty = true;
}

// Fills a row with the entry counted from the newest. Entries are read from the back: with 5
// entries, index 1 is entries[3]. The index must lie between 0 and the entry count less one,
// otherwise the subtraction wraps.
void JournalList::Bind(Row& _row, int64_t _index, const UserRestJournalData& _journal) {
  const auto& entries = _journal.Entries();
  const UserRestJournalEntry& e = entries[entries.size() - 1 - static_cast<size_t>(_index)];
  _row.boundIndex = _index;
  _row.boundRestID = e.restID;
  if (engine::Text* t = _row.date.Get()) t->SetText(FormatDayDate(e.beginTick));
  if (engine::Text* t = _row.time.Get()) t->SetText(FormatClockTime(e.beginTick));
  if (engine::Text* t = _row.length.Get()) t->SetText(FormatDuration(e.settingTime));
  const OutcomeLook look = LookOf(e.outcome);
  if (engine::Image* p = _row.outcomePlate.Get()) p->m_color = look.plate;
  if (engine::Text* t = _row.outcome.Get()) t->SetText(look.glyph);
  if (engine::Text* t = _row.stars.Get()) t->SetText(e.stars > 0 ? fmt::format("\u2605 {}", e.stars) : std::string("\u2605 0"));
  if (engine::Image* icon = _row.icon.Get()) {
    engine::SpritePtr sprite = BoxMenuResources::FindIcon(fmt::format("an{:05d}", e.animaID));
    icon->SetSprite(sprite);
    // A species without an icon hides the image, so a reused row does not keep showing the
    // previous entry's anima.
    icon->gameObject().SetActive(sprite != nullptr);
  }
}

// Brings the rows in line with the scroll position and the journal, and returns early when neither
// has changed.
void JournalList::Layout() {
  const UserRestJournalData* journal = GameDataUtility::GetUserRestJournalData();
  const uint64_t revision = journal ? journal->Revision() : 0;
  if (revision != m_revision) {
    m_revision = revision;
    m_dirty = true;
  }
  // Clamped again here because the entries or the view may have shrunk since the scroll was set.
  m_scroll = std::clamp(m_scroll, 0.0f, maxScroll());
  // m_laidScroll starts at -1, which no clamped scroll can equal, so the first call does lay out
  // the rows.
  if (!m_dirty && m_scroll == m_laidScroll) return;
  const int64_t count = static_cast<int64_t>(EntryCount());
  const float pitch = std::max(Pitch(), 1.0f);
  // At scroll 300 with padding 12 and pitch 84, 288 / 84 is 3.4, so entry 3 comes first. At scroll
  // 0 the padding makes the quotient negative, and the lower bound brings it back to 0.
  const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(std::floor((m_scroll - m_padding) / pitch)));
  for (size_t k = 0; k < m_rows.size(); ++k) {
    Row& row = m_rows[k];
    engine::GameObject* obj = row.obj.Get();
    if (!obj) continue;
    const int64_t index = first + static_cast<int64_t>(k);
    if (!journal || index >= count) {
      if (obj->activeSelf()) obj->SetActive(false);
      // Forgetting the index forces a new Bind when the row is needed again.
      row.boundIndex = -1;
      continue;
    }
    // Pool row k shows entry first + k, so a change of first rebinds each row in use, while
    // smaller scroll steps only move them.
    if (m_dirty || row.boundIndex != index) Bind(row, index, *journal);
    // In a view of 600 at scroll 300, entry 3 lands at -300 + 12 + 252 + 38 - 300 = -298, its
    // centre just inside the top edge.
    const float y = -ViewHeight() * 0.5f + m_padding + static_cast<float>(index) * pitch + m_rowHeight * 0.5f - m_scroll;
    obj->transform().position = {0.0f, y, 0.0f};
    if (!obj->activeSelf()) obj->SetActive(true);
  }
  m_dirty = false;
  m_laidScroll = m_scroll;
}

std::vector<uint32_t> JournalList::ShownRestIDs() const {
  std::vector<const Row*> shown;
  for (const Row& row : m_rows) {
    const engine::GameObject* obj = row.obj.Get();
    // Hidden rows keep their old rest id, so the active flag and the index decide whether a row
    // counts.
    if (!obj || !obj->activeSelf() || row.boundIndex < 0) continue;
    // Only rows at least half inside the view count as shown.
    const float y = obj->transform().position.y;
    if (std::fabs(y) > ViewHeight() * 0.5f) continue;
    shown.push_back(&row);
  }
  std::sort(shown.begin(), shown.end(), [](const Row* _a, const Row* _b) { return _a->boundIndex < _b->boundIndex; });
  std::vector<uint32_t> ids;
  for (const Row* r : shown) ids.push_back(r->boundRestID);
  return ids;
}

void JournalList::OnBeginDrag(const engine::PointerEventData& /*_e*/) {
  m_isDragging = true;
  // Touching the list stops a running glide.
  m_velocity = 0.0f;
}

void JournalList::OnDrag(const engine::PointerEventData& _e) {
  if (!m_isDragging) return;
  // The content follows the finger: an upward drag has a negative delta and moves on to older
  // entries.
  SetScroll(m_scroll - _e.delta.y);
  const float dt = world().deltaTime();
  // Smooths the flick speed so that one uneven frame does not decide it. From rest, a delta of -10
  // in 0.02 s is a speed of 500 and gives 300; a second such frame gives 420. A zero frame time is
  // skipped to avoid the division.
  if (dt > 0.0f) m_velocity = 0.6f * (-_e.delta.y / dt) + 0.4f * m_velocity;
  m_isMovedThisFrame = true;
}

// The velocity is kept on purpose: Update glides on with it.
void JournalList::OnEndDrag(const engine::PointerEventData& /*_e*/) { m_isDragging = false; }

void JournalList::Update(float _deltaTime) {
  if (m_isDragging) {
    // A finger that held still for a frame loses its speed, so letting go after a pause does not
    // fling the list.
    if (!m_isMovedThisFrame) m_velocity = 0.0f;
    m_isMovedThisFrame = false;
  } else if (m_velocity != 0.0f) {
    const float before = m_scroll;
    SetScroll(m_scroll + m_velocity * _deltaTime);
    // Raising the rate to the frame time makes the slowdown independent of the frame rate. At
    // 0.135, a speed of 1000 falls to 135 after one second, however many frames that took.
    m_velocity *= std::pow(std::clamp(m_decelerationRate, 0.0f, 1.0f), _deltaTime);
    // An unchanged scroll means the clamp held it at an end, so the glide stops there instead of
    // pushing on.
    if (std::fabs(m_velocity) < 5.0f || m_scroll == before) m_velocity = 0.0f;
  }
  Layout();
}

}  // namespace game
