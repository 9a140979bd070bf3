// The evolution scene's controller, on the scene's root "Evolution".
//
// The home scene hands over the user anima id of the anima that reached its evolution level.
// The pre-build builds the old and the new species (the new one hidden) and loads the effect;
// the evolution sequence then asks the player, changes the data on a yes, plays the timed show
// (three rising sounds, the old form giving way to the new one inside the effect, the
// completion sound and the result text, the first evolution's two tutorial texts) and returns
// home. A no returns home with nothing changed, so the next successful sleep offers it again.
//
// Both anima are moved under the scene's "RootAnima", so that they leave with the scene however
// it is left; the effect is copied under "RootEffect", behind them.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/object.h"
#include "engine/task.h"
#include "game/evolution/evolution_data.h"
#include "game/resources/resource_manager.h"
#include "game/scenes/msg_win.h"

namespace game {

class BaseAnima;
class SceneSetup;

class Evolution : public engine::Component {
 public:
  enum class SceneState : int32_t { NONE = 0, PRE_BUILD = 1, EVOLVE = 2 };
  enum class SceneSubState : int32_t { NONE = 0, BUILD = 1, BUILD_WAIT = 2, EXEC = 3 };

  static constexpr const char* SRC_ANIMA_NAME = "SrcAnima";
  static constexpr const char* DST_ANIMA_NAME = "DstAnima";
  static constexpr const char* ANIMA_ROOT_NAME = "RootAnima";
  static constexpr const char* EFFECT_ROOT_NAME = "RootEffect";
  static constexpr const char* EVOLVE_EFFECT_PATH = "prefab/effect/FX_Evolution";
  static constexpr const char* EVOLVE_EFFECT_NAME = "FX_Evolution";
  static constexpr const char* BGM_NAME = "evolution";
  static constexpr const char* CONFIRM_TEXT_ID = "main_evolve_confirm_msg";
  static constexpr const char* FINISH_TEXT_ID = "evo_finish_msg";
  static constexpr const char* FIRST_EVOLVE_TEXT_ID_1 = "tutorial_first_evolve_1";
  static constexpr const char* FIRST_EVOLVE_TEXT_ID_2 = "tutorial_first_evolve_2";

  // The show's waits in seconds, in the order the sequence takes them.
  static constexpr float WAIT_BEFORE_FADE_IN = 1.0f;
  static constexpr float FADE_IN_TIME = 0.5f;
  static constexpr float WAIT_BEFORE_CONFIRM = 3.0f;
  static constexpr float WAIT_AFTER_DECLINE = 2.0f;
  static constexpr float WAIT_AFTER_EVOLVE_1 = 1.45f;
  static constexpr float WAIT_AFTER_EVOLVE_2 = 2.69f;
  static constexpr float WAIT_AFTER_EVOLVE_3 = 3.5f;
  static constexpr float WAIT_AFTER_COMPLETE = 3.5f;
  static constexpr float WAIT_BEFORE_TUTORIAL = 0.5f;
  static constexpr float WAIT_BEFORE_FADE_OUT = 2.0f;
  static constexpr float FADE_OUT_TIME = 1.0f;
  static constexpr float WAIT_AFTER_FADE_OUT = 2.0f;

  uint32_t m_srcAnimaID = 0;
  uint32_t m_dstAnimaID = 0;
  SceneState m_sceneState = SceneState::NONE;
  SceneSubState m_sceneSubState = SceneSubState::NONE;
  engine::Weak<BaseAnima> m_RefSrcAnima;
  engine::Weak<BaseAnima> m_RefDstAnima;
  int32_t m_userAnimaID = -1;
  IResourceManager::Handle m_EvolveEffectPrefabRequest;

  void Awake() override;
  void Update(float _deltaTime) override;
  void OnDestroy() override;

  void ChangeSceneState(SceneState _state) noexcept;

  // What the sequence has done so far, for the state dump and the checks.
  [[nodiscard]] MsgWinResultID answer() const noexcept { return m_answer; }
  [[nodiscard]] bool isConfirmed() const noexcept { return m_answer == MsgWinResultID::YES; }
  [[nodiscard]] bool isEvolved() const noexcept { return m_result.isApplied; }
  [[nodiscard]] bool isFirstTutorial() const noexcept { return m_result.isFirstTutorial; }
  // The pre-build found nothing to evolve and the scene goes home at once.
  [[nodiscard]] bool isCancelled() const noexcept { return m_isCancelled; }
  [[nodiscard]] engine::GameObject* effectObj() const noexcept { return m_EvolveEffectObj.Get(); }

  [[nodiscard]] static const char* SceneStateName(SceneState _state) noexcept;
  [[nodiscard]] static const char* SceneSubStateName(SceneSubState _state) noexcept;

 private:
  void StatePreBuild();
  void StateEvolve();
  // The user anima id to evolve: the first start-up value, or the selected anima when the scene
  // was opened without one (a debug jump).
  [[nodiscard]] int32_t ReadUserAnimaID(const SceneSetup& _setup) const;
  BaseAnima* BuildAnima(uint32_t _animaID, const char* _name, bool _isActive);
  [[nodiscard]] engine::TemplatePtr LoadedEffect() const;
  void CreateEffect();
  void DestroyEffect();

  engine::Task Col_Evolution();
  // The way home: fade out (not when the screen is still covered), remove
  // both anima, back to the home scene.
  engine::Task Col_ReturnHome(bool _isFadeOut);

  std::unique_ptr<ResGameObjManager> m_resGameObjManager;
  EvolutionPlan m_plan;
  MsgWinResultID m_answer = MsgWinResultID::NONE;
  EvolutionResult m_result;
  bool m_isCancelled = false;
  engine::Weak<engine::GameObject> m_EvolveEffectObj;
};

}  // namespace game
