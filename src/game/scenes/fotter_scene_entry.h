// The part of the pre-build that the three footer scenes (home, box, egg shop) share, on the
// scene's root object: wait for the scene manager's hand-over and for the footer's set-up,
// start the scene's music, select the scene's footer icon, report the set-up's end, fade in and
// switch player input on.
//
// It carries these scenes until each has its own controller; a scene whose controller runs its
// own pre-build drops this component from its layout.
#pragma once

#include <string>

#include "engine/object.h"
#include "game/scenes/fotter_ui.h"

namespace game {

class FotterSceneEntry : public engine::Component {
 public:
  enum class State : int32_t { WAIT_SETUP = 0, WAIT_FOTTER = 1, DONE = 2 };

  // Set in the scene: the icon to select, and the music ("" for the time-of-day home music,
  // which is started only when it is not already playing).
  FotterUI::IconType m_IconType = FotterUI::IconType::NONE;
  std::string m_sBGMName;

  void Update(float _deltaTime) override;
  [[nodiscard]] State state() const noexcept { return m_state; }

 private:
  void Enter(FotterUI& _fotter, SceneSetup& _setup);

  State m_state = State::WAIT_SETUP;
};

}  // namespace game
