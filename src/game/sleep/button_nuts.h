// The nut controls of the home screen, on "NutsButton": the toggle that spends a nut on the next
// sleep (half as much experience again) and the daily bonus button that gives one nut at a time,
// up to DAILY_NUTS_BONUS_NUM_MAX times per calendar day. It also shows the two nut effects: the
// fragments when a sleep starts with a nut and the drop when a bonus nut is received.
//
// The daily count resets when the local date of `lastDailyNutsBonusTicks` is before today's,
// compared year, month and day each on its own: any later calendar day resets, and so does a
// clock set back to an earlier day of a later month.
#pragma once

#include <memory>

#include "engine/object.h"
#include "engine/task.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "game/resources/resource_manager.h"

namespace game {

class ButtonNuts : public engine::Component {
 public:
  static constexpr const char* NUTS_SELECT_EFFECT_PATH = "prefab/effect/FX_NutsFragment";
  static constexpr const char* NUTS_ADD_EFFECT_PATH = "prefab/effect/FX_DropNuts";
  static constexpr const char* NUTS_SELECT_EFFECT_NAME = "NutsSelectEffect";
  static constexpr const char* NUTS_ADD_EFFECT_NAME = "NutsAddEffect";

  // Set in the scene.
  engine::Weak<engine::GameObject> m_RefAdRewardButtonObj;  // the daily bonus button
  engine::Weak<engine::Toggle> m_RefToggle;                 // the nut toggle

  // The toggle may be operated: true from the start, false during a sleep.
  bool m_isInputEnable = true;
  // The effect loads started at start; asked each time whether they are done.
  IResourceManager::Handle m_NutsSelectEffectRequest;
  IResourceManager::Handle m_NutsAddEffectRequest;
  // A bonus grant is due; the next frame starts it.
  bool m_isOnGiveReward = false;

  void Start() override;
  void Update(float _deltaTime) override;
  void OnDestroy() override;

  // The daily reset; saves the player data when it resets.
  void CheckUpdateDailyBonusNuts();
  // With a nut the toggle is operable exactly when input is enabled; without one it is
  // switched off and not operable.
  void UpdateNutsToggleButton();
  [[nodiscard]] bool IsUseNuts() const noexcept;
  // Switches the toggle off (its change handlers run).
  void ResetNutsToggleButton();

  // Bound to the toggle.
  void OnValueChanged(bool _isValue);
  // Bound to the daily bonus button.
  void OnRewardButton();
  // The fragment effect under "RootTempObj", when it has finished loading.
  void PlayStartNutsEffect();

  [[nodiscard]] bool IsNutsSelectEffectLoaded() const;
  [[nodiscard]] bool IsNutsAddEffectLoaded() const;

 private:
  engine::Task WaitAlreadyTakenMsgWin();
  engine::Task WaitConfirmMsgWin();
  engine::Task ShowGiveRewardMsgWin();
  [[nodiscard]] engine::TemplatePtr LoadedEffect(const IResourceManager::Handle& _handle) const;
  // Replaces the effect of that name under "RootTempObj"; the place is in world units.
  void PlaceEffect(const engine::TemplatePtr& _effect, const char* _name, engine::Vec3 _worldPos, engine::Vec2 _scale);
  void SetAdRewardButtonActive(bool _active);

  std::unique_ptr<ResGameObjManager> m_resGameObjManager;
};

}  // namespace game
