// The boot: on the world scene's root object "GameWorld", a state machine that builds the
// game one step per frame and then stays in GAME, where it switches the input mask and steps
// the sound manager. Beside it runs the memory-reclaim rhythm.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/object.h"
#include "game/scenes/msg_win.h"
#include "game/scenes/scene_manager.h"

namespace game {

class GameWorld : public engine::Component {
 public:
  enum class State : int32_t {
    NONE = 0,
    BUILD_SYSTEM = 1,
    BUILD_GDS = 2,
    LOGIN_USER = 3,
    BUILD_GDD = 4,
    LOAD_SOUND = 5,
    VERSION_CHECK = 6,
    BUILD_SCENE = 7,
    GAME = 8,
  };
  enum class SubState : int32_t { NONE = 0, BUILD = 1, BUILD_WAIT = 2, EXEC = 3 };

  static constexpr int GC_INTERVAL_MS = 10000;

  // The 26 names loaded at boot, in order; the last three repeat earlier ones.
  static const std::array<const char*, 26> BOOT_SE_NAMES;

  // Set in the world scene.
  int32_t TARGET_FRAME_RATE = 60;

  void Awake() override;
  void Update(float _deltaTime) override;
  void OnDestroy() override;

  void ToNextState(State _state);

  [[nodiscard]] State state() const noexcept { return m_state; }
  [[nodiscard]] SubState subState() const noexcept { return m_subState; }
  [[nodiscard]] SceneID firstSceneID() const noexcept { return m_firstSceneID; }

  [[nodiscard]] static const char* StateName(State _state) noexcept;
  // The music or effects volume of a settings level: level / 10 when enabled, else 0.
  // Levels outside 0 to 10 (a hand-edited file) are held to that range.
  [[nodiscard]] static float CalcVolume(bool _isEnable, int32_t _level) noexcept;

 private:
  void StateBuildSystem();
  void StateBuildGDS();
  void StateLoginUser();
  void StateBuildGDD();
  void StateLoadSound();
  void StateVersionCheck();
  void StateBuildScene();
  void StateGame();
  engine::Task GCCollector();
  // Stops the boot for good: the reason is logged and the run ends with an error.
  void Halt(std::string _reason);
  // A save file is damaged and no backup could stand in: asks the player to start over (the
  // damaged files are kept aside) or to quit. True once the boot may go on.
  bool WaitSaveDamageChoice();
  // Tells the player, in the simple OK window, that saving has started to fail; the window
  // waits until no other window is open and closes on the player's OK.
  void ShowSaveFailureNotice();

  State m_state = State::NONE;
  SubState m_subState = SubState::NONE;
  SceneID m_firstSceneID = SceneID::None;
  int64_t m_BuildBeginTime = 0;
  engine::Weak<SceneManager> m_SceneMgr;
  bool m_gc_collector_enable = true;
  std::string m_haltReason;
  engine::Weak<MsgWin> m_saveDamageWin;
  engine::Weak<MsgWin> m_saveFailureWin;
  std::string m_saveFailureText;  // the text shown, or waiting to be shown
};

}  // namespace game
