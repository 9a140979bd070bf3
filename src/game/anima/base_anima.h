// One displayed anima: its species row, the growth values of one owned anima, and the motion it
// shows through the animation controller of its model.
//
// Growth rules (experience to levels, frame grades, maximum level, evolution readiness) live
// here so that every screen asks the same code. Motions change through `ChangeMotion`; the
// one-frame triggers (touch, idle, selection) reach the controller in the anima's next per-frame
// step and are cleared right after it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "engine/object.h"
#include "game/anima/anima_utility.h"
#include "game/data/gds_anima_data.h"

namespace engine {
class Animator;
}

namespace game {

class BaseAnima : public engine::Component {
 public:
  static inline int32_t ANIMA_RARE_MAX = 5;
  static inline int32_t DEFAULT_LAYER_IDX = 0;
  static inline float ANIMA_STAND_IDLE_BEGIN_TIME = 10.0f;
  static constexpr const char* STAND_STATE_NAME = "STAND";

  // The BaseAnima of the displayed anima (the active "AnimaObj" of the current world), or null.
  [[nodiscard]] static BaseAnima* SearchDisplayed();

  uint32_t userAnimaID = 0;
  uint32_t m_level = 0;
  uint32_t m_exp = 0;
  uint32_t m_favorite = 0;
  const GDSAnimaDataInfo* m_RefGDSAnimaData = nullptr;
  engine::Weak<engine::GameObject> m_RefAnimaRootObject;
  bool m_isAnimaModelLoading = false;
  bool m_isAnimaModelBuild = false;
  int32_t m_animaTouchMotNumber = 0;
  float m_idleCountTime = 0.0f;
  bool m_isIdle = false;
  bool m_isSelectMot = false;
  uint32_t m_preExp = 0;
  uint32_t m_preBonusExp = 0;
  AnimaMotState m_motState = AnimaMotState::STAND;
  bool m_isDelete = false;

  // Binds the object and the species row of the id (none when the table has no such row).
  bool Initialize(engine::GameObject* _root, uint32_t _animaID);
  // Binds the owned anima of that id and copies its level, experience and favourite mark.
  bool InitializeByUserID(engine::GameObject* _root, uint32_t _userAnimaID);

  // The experience level `_level` (0: the current level) needs to reach the next one.
  [[nodiscard]] uint32_t GetNextLevelExp(uint32_t _level) const;
  // The (level, experience in that level) the anima would reach with its pending experience.
  [[nodiscard]] std::pair<uint32_t, uint32_t> SimulateAddPreExp(bool _isUseBonus, bool isUseSimulatePreExp,
                                                                uint32_t simulatePreExp) const;
  [[nodiscard]] AnimaPanelFrameType GetPanelFrameType(uint32_t _level) const noexcept;
  [[nodiscard]] bool IsLvMax() const noexcept;
  [[nodiscard]] bool IsCanEvolve() const noexcept;

  void ChangeMotion(AnimaMotState _state);
  [[nodiscard]] bool IsPlayingStandMotion() const;
  void UpdateMotion(float _deltaTime);

  [[nodiscard]] uint32_t GetAnimaID() const noexcept { return m_RefGDSAnimaData ? m_RefGDSAnimaData->animaID : 0; }
  [[nodiscard]] AnimaType GetAnimaType() const noexcept {
    return m_RefGDSAnimaData ? static_cast<AnimaType>(m_RefGDSAnimaData->type) : AnimaType::NONE;
  }
  [[nodiscard]] std::string GetName() const { return m_RefGDSAnimaData ? m_RefGDSAnimaData->name : std::string(); }
  [[nodiscard]] uint32_t GetRare() const noexcept { return m_RefGDSAnimaData ? m_RefGDSAnimaData->rare : 0; }
  [[nodiscard]] uint32_t GetMaxLevel() const noexcept { return m_RefGDSAnimaData ? m_RefGDSAnimaData->maxLevel : 0; }
  [[nodiscard]] uint32_t GetEvolutionLevel() const noexcept { return m_RefGDSAnimaData ? m_RefGDSAnimaData->evolution_level : 0; }
  [[nodiscard]] engine::GameObject* GetAnimaRootObj() const noexcept { return m_RefAnimaRootObject.Get(); }

  [[nodiscard]] bool IsLoading() const noexcept { return m_isAnimaModelLoading; }
  [[nodiscard]] bool IsBuild() const noexcept { return m_isAnimaModelBuild; }
  void SetDelete() noexcept { m_isDelete = true; }
  [[nodiscard]] bool IsDelete() const noexcept { return m_isDelete; }
  void SetName(std::string _name);
  void SetVisible(bool _isVisible);

  void Update(float _deltaTime) override;

 private:
  // The model's controller, among the root's children; null until the model is attached. The
  // one found is kept while it lives and stays active, so the per-frame step does not search.
  [[nodiscard]] engine::Animator* FindAnimator() const;
  // The experience row of the species' curve at that level; 0 (and a logged data error) when
  // the curve has no such row.
  [[nodiscard]] uint32_t ExpOfLevel(uint32_t _level) const;
  // SimulateAddPreExp's walk from the current level with `_total` experience.
  [[nodiscard]] std::pair<uint32_t, uint32_t> WalkExpCurve(uint64_t _total) const;

  mutable engine::Weak<engine::Animator> m_animatorCache;
  // The last answers of SimulateAddPreExp, which the level display asks for every frame: the
  // walk up the experience curve is done again only when what it starts from changed.
  struct SimulatedExp {
    const void* table = nullptr;
    const GDSAnimaDataInfo* species = nullptr;
    uint32_t level = 0;
    uint64_t total = 0;
    std::pair<uint32_t, uint32_t> result{};
  };
  mutable SimulatedExp m_simulated[2];
  mutable uint8_t m_simulatedNext = 0;
};

}  // namespace game
