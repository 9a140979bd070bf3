// The experience bar of the home screen, on "ExpBar": the experience the displayed anima owns in
// its level ("ExpBar" child), and on top of it where the duration chosen on the time slider
// would bring it without the nut bonus ("AddBarBack" child) and with it (the bonus bar, shown
// only while the nut toggle is on). When the pending gain crosses levels, the added bars show
// the part of the level it ends in.
//
// With auto chase on, the pending gain shown moves toward the real one a fraction of the
// difference per frame (EXP_CHASE_SPD per second), truncated to whole points, so it eases in
// and comes to rest short of the real value by less than one frame's step.
#pragma once

#include <cstdint>

#include "engine/object.h"
#include "engine/ui.h"

namespace game {

class BaseAnima;

class ExpSlider : public engine::Component {
 public:
  // Set in the scene.
  float EXP_CHASE_SPD = 3.0f;
  engine::Weak<engine::Image> m_RefAddBonusBarImage;

  engine::Weak<BaseAnima> m_RefAnimaComp;            // the displayed anima
  engine::Weak<engine::Image> m_RefBarImage;         // the child "ExpBar"
  engine::Weak<engine::Image> m_RefAddBarBackImage;  // the child "AddBarBack"
  uint32_t m_memChasePreExp = 0;                     // the pending gain as shown now
  bool m_isAutoChase = false;

  void Update(float _deltaTime) override;

  void SetAutoChase(bool _isEnable) noexcept { m_isAutoChase = _isEnable; }
  // The bar, the add-back bar and the anima are all present.
  [[nodiscard]] bool IsBuild() const noexcept;
  // Takes the displayed anima.
  void UpdateRefObject();

 private:
  void SetFills(float _bar, float _addBack, float _bonus);

  // What the fills were last computed from: the same inputs give the same fills, so a frame
  // that changes none of them leaves the bars as they are.
  struct FillInputs {
    const void* anima = nullptr;
    const void* species = nullptr;
    const void* bar = nullptr;
    const void* addBack = nullptr;
    const void* bonus = nullptr;
    uint32_t shown = 0;
    uint32_t preBonusExp = 0;
    uint32_t exp = 0;
    uint32_t level = 0;
    bool nutsOn = false;
    friend bool operator==(const FillInputs&, const FillInputs&) = default;
  };
  FillInputs m_filledFrom;
  bool m_isFilled = false;
};

}  // namespace game
