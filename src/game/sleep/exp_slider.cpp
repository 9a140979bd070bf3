/*
 * Draws the experience bar from the displayed anima, without changing the anima. Update looks up
 * missing references, settles which pending gain to show, the real one or one that chases it, and
 * recomputes the fills when an input differs from the last time. The anima's own simulation tells
 * in which level the gain ends, which leads to three cases: maximum level, same level, or levels
 * crossed.
 */
#include "game/sleep/exp_slider.h"

#include <algorithm>
#include <limits>

#include "engine/world.h"
#include "game/anima/base_anima.h"
#include "game/scenes/game_utility.h"
#include "game/sleep/button_nuts.h"
#include "game/sleep/truncate.h"

namespace game {
namespace {

// A curve without the level's row needs 0 points (the anima logs the data error); the bar then
// shows empty instead of dividing by zero.
[[nodiscard]] float Ratio(uint32_t _part, uint32_t _whole) noexcept {
  return _whole == 0 ? 0.0f : static_cast<float>(_part) / static_cast<float>(_whole);
}

engine::Image* ChildImage(const engine::GameObject& _object, const char* _name) {
  engine::GameObject* child = _object.FindChild(_name);
  return child ? child->GetComponent<engine::Image>() : nullptr;
}

}  // namespace

bool ExpSlider::IsBuild() const noexcept { return m_RefBarImage && m_RefAddBarBackImage && m_RefAnimaComp; }

void ExpSlider::UpdateRefObject() { m_RefAnimaComp = GameUtility::SearchDisplayAnimaInfo(); }

// Call this after IsBuild has returned true: the bar and the add-back bar are dereferenced
// unchecked. The bonus bar is set in the scene and may be absent.
void ExpSlider::SetFills(float _bar, float _addBack, float _bonus) {
  m_RefBarImage->SetFillAmount(_bar);
  m_RefAddBarBackImage->SetFillAmount(_addBack);
  if (engine::Image* bonus = m_RefAddBonusBarImage.Get()) bonus->SetFillAmount(_bonus);
}

void ExpSlider::Update(float _deltaTime) {
  if (!m_RefAnimaComp) UpdateRefObject();
  if (!m_RefBarImage) m_RefBarImage = ChildImage(gameObject(), "ExpBar");
  if (!m_RefAddBarBackImage) m_RefAddBarBackImage = ChildImage(gameObject(), "AddBarBack");
  if (!IsBuild()) return;
  const BaseAnima& anima = *m_RefAnimaComp.Get();

  engine::GameObject* nutsObj = world().Find("NutsButton");
  const ButtonNuts* nuts = nutsObj ? nutsObj->GetComponent<ButtonNuts>() : nullptr;
  const bool nutsOn = nuts && nuts->IsUseNuts();

  uint32_t shown = anima.m_preExp;
  if (m_isAutoChase) {
    // The unsigned difference is read as signed so the chase also runs downward. From 100 to 40 it
    // is -60; at speed 3, a frame of a quarter second gives a step of -45 and shows 55.
    const auto difference = static_cast<int32_t>(anima.m_preExp - m_memChasePreExp);
    const int32_t step = TruncateToInt32(_deltaTime * EXP_CHASE_SPD * static_cast<float>(difference));
    // A long frame can step past the real value. The 64-bit sum and the clamp keep that from
    // wrapping below 0 or above the 32-bit range.
    const int64_t chased = static_cast<int64_t>(m_memChasePreExp) + step;
    shown = static_cast<uint32_t>(std::clamp<int64_t>(chased, 0, std::numeric_limits<uint32_t>::max()));
  }
  // Stored with auto chase off too, so switching it on starts from the value on display.
  m_memChasePreExp = shown;

  // The pointers are part of the key, so a replaced image or another anima is drawn even when the
  // numbers match.
  const FillInputs inputs{.anima = &anima,
                          .species = anima.m_RefGDSAnimaData,
                          .bar = m_RefBarImage.Get(),
                          .addBack = m_RefAddBarBackImage.Get(),
                          .bonus = m_RefAddBonusBarImage.Get(),
                          .shown = shown,
                          .preBonusExp = anima.m_preBonusExp,
                          .exp = anima.m_exp,
                          .level = anima.m_level,
                          .nutsOn = nutsOn};
  if (m_isFilled && inputs == m_filledFrom) return;
  m_filledFrom = inputs;
  m_isFilled = true;

  // A feeds the bonus bar and decides the level to display; B feeds the add-back bar.
  const auto [levA, expA] = anima.SimulateAddPreExp(true, true, shown);
  const auto [levB, expB] = anima.SimulateAddPreExp(false, true, shown);
  const uint32_t bonusExp = nutsOn ? expA : 0;

  if (levA >= anima.GetMaxLevel()) {
    SetFills(1.0f, 0.0f, 0.0f);
    return;
  }
  const uint32_t pending = shown + anima.m_preBonusExp;

  if (levA == anima.m_level) {
    const uint32_t next = anima.GetNextLevelExp(0);
    if (pending == 0) {
      SetFills(Ratio(anima.m_exp, next), 0.0f, 0.0f);
    } else {
      SetFills(Ratio(anima.m_exp, next), Ratio(expB, next), Ratio(bonusExp, next));
    }
    return;
  }

  // The level the gain ends in, and what that level needs. The walk stops at the level the
  // simulation reached; a curve with a missing row (need 0) cannot hold it in place for ever.
  uint32_t rest = pending + anima.m_exp - anima.GetNextLevelExp(anima.m_level);
  uint32_t level = anima.m_level + 1;
  uint32_t need = 0;
  // Finds the need of the level to display, which divides both added bars. With 30 of 100 owned
  // and 250 pending, rest starts at 180; a next level needing 120 leaves 60, and the walk moves on
  // to the level after it.
  for (;;) {
    need = anima.GetNextLevelExp(level);
    if (rest < need || need == 0 || level >= levA) break;
    rest -= need;
    ++level;
  }
  // The owned bar is empty because the anima has not reached this level yet. expB counts within
  // levB, so it is drawn when both simulations end in the same level.
  SetFills(0.0f, levB == levA ? Ratio(expB, need) : 0.0f, Ratio(bonusExp, need));
}

}  // namespace game
