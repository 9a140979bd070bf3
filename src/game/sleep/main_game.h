// The home scene's controller, on its root "MainGame" beside `SleepManager` and `EventManager`.
//
// Each frame it runs one step of the scene state machine: pre-build (find the parts, build the
// displayed anima, wait for both, start the music and the fade-in), the first-time help, the free
// screen, and the sleep, whose own states walk a sleep from its start through the result
// windows, the reward and the end shows back to the free screen or on to the evolution scene.
//
// Sequences it starts (help, wake question, result windows, the change to the evolution scene)
// run as step sequences on this component and move the sleep state on at the points noted.
#pragma once

#include <cstdint>

#include "engine/object.h"
#include "engine/task.h"

namespace game {

class BaseAnima;
class EventManager;
class ExpSlider;
class SleepManager;

class MainGame : public engine::Component {
 public:
  enum class SceneState : int32_t { NONE = 0, PRE_BUILD = 1, TUTORIAL = 2, FREE = 3, SLEEP = 4 };
  enum class SceneSubState : int32_t { NONE = 0, BUILD = 1, BUILD_WAIT = 2, EXEC = 3 };
  enum class SleepState : int32_t {
    NONE = 0,
    INITIALIZE = 1,
    READY = 2,
    MAIN = 3,
    RESULT = 4,
    RESULT_MSGWIN = 5,
    RESULT_MSGWIN_WAIT = 6,
    SUCCESS = 7,
    SUCCESS_WAIT = 8,
    EVOLVE_WAIT = 9,
    LEAVE = 10,
    LEAVE_WAIT = 11,
    END = 12,
  };

  // The species and level of the anima a new player is given.
  static constexpr uint32_t FIRST_ANIMA_ID = 30;
  static constexpr uint32_t FIRST_ANIMA_LEVEL = 4;

  SceneState m_sceneState = SceneState::NONE;
  SceneSubState m_sceneSubState = SceneSubState::NONE;
  SleepState m_sleepState = SleepState::NONE;
  engine::Weak<SleepManager> m_SleepManager;
  engine::Weak<EventManager> m_EventManager;
  bool m_isWaitWakeWin = false;
  // The question that the window's close puts during a sleep is open.
  bool m_isWaitQuitWin = false;
  engine::Weak<BaseAnima> RefAnimaInfo;
  engine::Weak<ExpSlider> m_RefExpSliderComp;

  void Awake() override;
  void Update(float _deltaTime) override;
  void OnDestroy() override;

  // The window's close: during a sleep the player is asked first ("main_quit_confirm_msg"); a
  // second close while the question is open, or a close at any other time, quits. True when
  // the close was taken over by the question.
  bool OnCloseRequest();

  // Starts a sleep; the start button checks CanSleep() first.
  void BeginSleep();
  // The player wakes the anima early: the sleep fails.
  void EndSleep();
  [[nodiscard]] bool CanSleep() const noexcept { return IsSceneStateFree(); }
  [[nodiscard]] bool IsSceneStateFree() const noexcept { return m_sceneState == SceneState::FREE; }
  [[nodiscard]] bool IsSceneStateSleep() const noexcept { return m_sceneState == SceneState::SLEEP; }
  void ChangeSceneState(SceneState _state) noexcept;
  [[nodiscard]] bool IsAnyTouchOn() const noexcept;
  // Bound to "OptionButton": opens "RootOption" on the free screen.
  void OnOptionButton();
  // Closes the option panel as its cancel button does (the saved sound settings come back).
  void OnOptionCloseButton();

  [[nodiscard]] static const char* SceneStateName(SceneState _state) noexcept;
  [[nodiscard]] static const char* SleepStateName(SleepState _state) noexcept;

 private:
  void UpdatePreBuild();
  void UpdateSleep();
  void StartTutorial();

  engine::Task WaitHelpMsgWin(bool _isNutsHelp);
  engine::Task WaitWakeMsgWin();
  engine::Task WaitQuitMsgWin();
  engine::Task WaitResultMsgWin(bool _isSuccess);
  engine::Task Col_ChangeEvolutionScene();
};

}  // namespace game
