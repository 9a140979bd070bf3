// Growth rules that need no displayed anima, and the scene lights used while an anima sleeps.
#pragma once

#include <cstdint>

#include "game/core/game_def.h"

namespace game {

// The motion state written into a model's animation controller ("state").
enum class AnimaMotState : uint32_t { NONE = 0, STAND = 1, SLEEP = 2, JOY = 3, EVOLVE = 4, SAD = 5 };

// The habitat of a species: the species table's "type"; it picks the panel.
enum class AnimaType : uint32_t {
  NONE = 0,
  SAND = 1,
  GRASS = 2,
  GROUND = 3,
  DARK_WOODS = 4,
  VOLCANO = 5,
  FACTORY = 6,
  SKY = 7,
  POWER_PLANT = 8,
  SWAMP = 9,
};

class AnimaUtility {
 public:
  static constexpr const char* LIGHTING_GROUP_NAME = "LightingGroup";
  static constexpr const char* SLEEP_LIGHT_NAME = "Spot Light_Sleep";
  static constexpr const char* MAIN_LIGHT_NAME = "Directional Light_main";
  static constexpr const char* BACK_LIGHT_NAME = "Directional Light_back";

  // Switches the direct children of "LightingGroup" named like the sleep light.
  static void ChangeSleepLightActive(bool _isActive);
  // The same for the two anima lights (main and back).
  static void ChangeAnimaLightActive(bool _isActive);
};

}  // namespace game
