/*
 * Binds a displayed anima to its species row and, for an owned one, to a copy of the saved growth
 * values, then answers growth questions from these. SimulateAddPreExp adds pending experience to
 * the stored amount and has WalkExpCurve climb the species' curve; the result is only returned,
 * and m_level and m_exp stay as they were. On the motion side, UpdateMotion pushes the state and
 * the one-frame triggers to the animator, and Update clears the triggers afterwards. Without an
 * animator the motion methods return early.
 */
#include "game/anima/base_anima.h"

#include <algorithm>
#include <cstdint>

#include "engine/animator.h"
#include "engine/log.h"
#include "engine/world.h"
#include "game/save/game_data_utility.h"
#include "game/save/user_anima_box_data.h"

namespace game {

namespace {

// One log line per missing row and run: the level display asks every frame.
void ReportMissingExpRow(uint32_t _expType, uint32_t _level) {
  static std::vector<std::pair<uint32_t, uint32_t>> reported;
  const auto key = std::make_pair(_expType, _level);
  for (const auto& r : reported) {
    if (r == key) return;
  }
  reported.push_back(key);
  engine::Log::Error("game_data/anima/anima_exp_table.xml: curve {} has no row for level {}", _expType, _level);
}

}  // namespace

BaseAnima* BaseAnima::SearchDisplayed() {
  engine::World* w = engine::World::Current();
  engine::GameObject* obj = w ? w->Find(AnimaDef::ANIMA_OBJ_NAME) : nullptr;
  return obj ? obj->GetComponent<BaseAnima>() : nullptr;
}

bool BaseAnima::Initialize(engine::GameObject* _root, uint32_t _animaID) {
  m_RefAnimaRootObject = _root;
  const GDSAnimaData* table = GameDataUtility::GetAnimaData();
  m_RefGDSAnimaData = table ? table->SearchData(_animaID) : nullptr;
  if (!m_RefGDSAnimaData) engine::Log::Error("species {} is not in the species table", _animaID);
  return true;
}

bool BaseAnima::InitializeByUserID(engine::GameObject* _root, uint32_t _userAnimaID) {
  UserAnimaBoxData* box = GameDataUtility::GetUserAnimaBoxData();
  const UserAnimaBoxDataInfo* record = box ? box->SearchData(_userAnimaID) : nullptr;
  if (!record) {
    // Callers pass ids from the box record; without one the anima shows nothing but stays safe.
    engine::Log::Error("owned anima {} is not in the box record", _userAnimaID);
    m_RefAnimaRootObject = _root;
    return true;
  }
  // Initialize logs an unknown species but still returns true, so the growth values below are
  // copied even when there is no species row.
  Initialize(_root, record->animaID);
  userAnimaID = record->userAnimaID;
  m_level = record->level;
  m_exp = record->exp;
  m_favorite = record->favorite;
  return true;
}

uint32_t BaseAnima::ExpOfLevel(uint32_t _level) const {
  if (!m_RefGDSAnimaData) return 0;
  const GDSAnimaExpTableData* table = GameDataUtility::GetAnimaExpTableData();
  const GDSAnimaExpTableDataInfo* row = table ? table->SearchData(m_RefGDSAnimaData->expType, _level) : nullptr;
  if (!row) {
    ReportMissingExpRow(m_RefGDSAnimaData->expType, _level);
    return 0;
  }
  return row->exp;
}

uint32_t BaseAnima::GetNextLevelExp(uint32_t _level) const { return ExpOfLevel(_level == 0 ? m_level : _level); }

std::pair<uint32_t, uint32_t> BaseAnima::SimulateAddPreExp(bool _isUseBonus, bool isUseSimulatePreExp,
                                                           uint32_t simulatePreExp) const {
  // In 64 bits, so that experience near the 32-bit limit saturates instead of wrapping to little.
  uint64_t total = uint64_t{m_exp} + (isUseSimulatePreExp ? simulatePreExp : m_preExp);
  if (_isUseBonus) total += m_preBonusExp;
  const void* table = GameDataUtility::GetAnimaExpTableData();
  // Curve table, species, level and total together decide the answer, so a match on all four can
  // be reused. The null test keeps unused slots, and answers worked out without a table, from ever
  // matching.
  for (const SimulatedExp& known : m_simulated) {
    if (known.table == table && known.table != nullptr && known.species == m_RefGDSAnimaData && known.level == m_level &&
        known.total == total)
      return known.result;
  }
  const std::pair<uint32_t, uint32_t> result = WalkExpCurve(total);
  m_simulated[m_simulatedNext] = {
      .table = table, .species = m_RefGDSAnimaData, .level = m_level, .total = total, .result = result};
  // The two slots are overwritten in turn, so a question with the bonus and one without it can
  // both stay remembered from frame to frame.
  m_simulatedNext = static_cast<uint8_t>((m_simulatedNext + 1) % std::size(m_simulated));
  return result;
}

// Example with a higher maximum level: at level 5, with needs of 100, 150 and 200 for levels 5, 6
// and 7, a total of 300 pays 100 and then 150 and ends as level 7 with 50. Reaching the maximum
// level drops what is left and returns 0. A level without a row needs 0 and is passed at no cost,
// but the walk still ends at the maximum level.
std::pair<uint32_t, uint32_t> BaseAnima::WalkExpCurve(uint64_t _total) const {
  const uint32_t maxLevel = GetMaxLevel();
  uint32_t level = m_level;
  uint64_t need = GetNextLevelExp(0);
  if (level >= maxLevel) return {level, 0};
  auto stored = [](uint64_t _exp) { return static_cast<uint32_t>(std::min<uint64_t>(_exp, UINT32_MAX)); };
  if (_total < need) return {level, stored(_total)};
  for (;;) {
    ++level;
    if (level >= maxLevel) return {level, 0};
    const uint64_t next = ExpOfLevel(level);
    _total -= need;
    need = next;
    if (_total < need) return {level, stored(_total)};
  }
}

AnimaPanelFrameType BaseAnima::GetPanelFrameType(uint32_t _level) const noexcept {
  return AnimaDef::GetPanelFrameType(_level == 0 ? m_level : _level);
}

bool BaseAnima::IsLvMax() const noexcept { return m_level >= GetMaxLevel(); }

bool BaseAnima::IsCanEvolve() const noexcept {
  const uint32_t evolutionLevel = GetEvolutionLevel();
  // An evolution level of 0 marks a species that does not evolve; without the first test every
  // level would count as having reached it.
  return evolutionLevel != 0 && m_level >= evolutionLevel;
}

engine::Animator* BaseAnima::FindAnimator() const {
  engine::GameObject* root = m_RefAnimaRootObject.Get();
  if (!root) return nullptr;
  if (engine::Animator* cached = m_animatorCache.Get()) {
    // The kept animator is used only while it is active and still below the current root, so a
    // replaced model or root leads to a new search.
    if (cached->gameObject().activeInHierarchy() && cached->gameObject().IsDescendantOf(root)) return cached;
  }
  m_animatorCache.Reset();
  for (const auto& child : root->children()) {
    if (auto* animator = child->GetComponentInChildren<engine::Animator>(false)) {
      m_animatorCache = animator;
      return animator;
    }
  }
  return nullptr;
}

void BaseAnima::ChangeMotion(AnimaMotState _state) {
  engine::Animator* animator = FindAnimator();
  if (!animator) return;
  animator->SetInteger("state", static_cast<int>(_state));
  animator->Evaluate(0.0f);
  // UpdateMotion writes m_motState to the controller on every step, so the new state has to be
  // kept here or the next step would undo the change.
  m_motState = _state;
}

bool BaseAnima::IsPlayingStandMotion() const {
  engine::Animator* animator = FindAnimator();
  return animator && animator->IsInState(DEFAULT_LAYER_IDX, STAND_STATE_NAME);
}

void BaseAnima::UpdateMotion(float _deltaTime) {
  engine::Animator* animator = FindAnimator();
  if (!animator) return;
  // Only time spent in STAND counts towards the idle motion. Once the count passes 10 seconds,
  // m_isIdle is raised for this step and the count starts again from 0.
  if (!animator->IsInState(DEFAULT_LAYER_IDX, STAND_STATE_NAME)) {
    m_idleCountTime = 0.0f;
  } else if (m_RefGDSAnimaData && m_RefGDSAnimaData->isIdleEnable) {
    m_idleCountTime += _deltaTime;
    if (m_idleCountTime > ANIMA_STAND_IDLE_BEGIN_TIME) {
      m_isIdle = true;
      m_idleCountTime = 0.0f;
    }
  }
  animator->SetInteger("state", static_cast<int>(m_motState));
  animator->SetInteger("touchMotNumber", m_animaTouchMotNumber);
  animator->SetBool("isIdle", m_isIdle);
  animator->SetBool("isSelect", m_isSelectMot);
}

void BaseAnima::Update(float _deltaTime) {
  // The triggers must be written before they are cleared, or a tap would never reach the
  // controller. They are cleared even when there was no animator to take them.
  UpdateMotion(_deltaTime);
  m_animaTouchMotNumber = 0;
  m_isIdle = false;
  m_isSelectMot = false;
}

void BaseAnima::SetName(std::string _name) {
  if (engine::GameObject* root = m_RefAnimaRootObject.Get()) root->SetName(std::move(_name));
}

void BaseAnima::SetVisible(bool _isVisible) {
  if (engine::GameObject* root = m_RefAnimaRootObject.Get()) root->SetActive(_isVisible);
}

}  // namespace game
