// The start-up screen: a progress bar that follows the boot's stages, taken away once the
// first scene is there.
#pragma once

#include "engine/object.h"
#include "engine/ui.h"

namespace game {

class GameWorld;

class BootProgressView : public engine::Component {
 public:
  engine::Weak<engine::Image> m_bar;  // set in the scene: the bar's fill

  void Update(float _deltaTime) override;

 private:
  engine::Weak<GameWorld> m_world;
};

}  // namespace game
