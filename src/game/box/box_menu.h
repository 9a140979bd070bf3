// The controller of the content scene "BoxMenu", on its root object, and the confirmation of a
// send-away.
//
// The controller carries the scene through its pre-build (the scene manager's hand-over, the
// footer's set-up), starts the music, the fade-in and player input, shows the first-visit help
// once, and frees the box atlases and the preview model when the scene goes. The list itself is
// run by `BoxManager`.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/object.h"
#include "engine/task.h"

namespace game {

class BoxMenu : public engine::Component {
 public:
  enum class SceneState : int32_t { NONE = 0, PRE_BUILD = 1, TUTORIAL = 2, FREE = 3 };
  enum class SceneSubState : int32_t { NONE = 0, BUILD = 1, BUILD_WAIT = 2, EXEC = 3 };

  SceneState m_sceneState = SceneState::NONE;
  SceneSubState m_sceneSubState = SceneSubState::NONE;

  // Loads the box atlases here, before any Start, since the manager takes the cursor's sprite
  // from them when it starts.
  void Awake() override;
  void Update(float _deltaTime) override;
  void OnDestroy() override;

  void ChangeSceneState(SceneState _state) noexcept;
  [[nodiscard]] bool IsSceneStateFree() const noexcept { return m_sceneState == SceneState::FREE; }

  [[nodiscard]] static const char* SceneStateName(SceneState _state) noexcept;

 private:
  void UpdatePreBuild();
  engine::Task WaitTutorialMsgWin();
};

// On "BoxSellWindow", made by the box manager: asks the player to confirm a send-away.
class BoxSellWindow : public engine::Component {
 public:
  // Yes runs the callback; No (or a window closed unanswered) changes nothing.
  engine::Task WaitMsgWinYesNo(std::function<void()> _sellContentCallback);
  // Starts the same sequence on this object; false while one is already asking.
  bool OpenSellWindow(std::function<void()> _sellContentCallback);
  [[nodiscard]] bool IsAsking() const noexcept { return m_isAsking; }

 private:
  bool m_isAsking = false;
};

}  // namespace game
