// The game's tuning constants, version, colours and fixed names.
#pragma once

#include <cstdint>
#include <string>

#include "engine/transform.h"

namespace game {

class GameDef {
 public:
  static constexpr uint32_t MAJOR_VERSION = 1;
  static constexpr uint32_t MINOR_VERSION = 1;
  static constexpr uint32_t BUILD_VERSION = 0;

  static constexpr float DELTA_TIME_LIMIT = 0.1f;
  static constexpr engine::Color COLOR_WHITE{1.0f, 1.0f, 1.0f, 1.0f};
  static constexpr engine::Color COLOR_MINUS{0.73f, 0.15f, 0.23f, 1.0f};
  static constexpr engine::Color COLOR_ENABLE{1.0f, 0.88f, 0.0f, 1.0f};
  static constexpr uint32_t FIRST_GIVE_STAR_NUM = 500;
  static constexpr float TIME_SLIDER_EXP_MAG = 100.0f;
  static constexpr float FADE_CHANGE_SCENE_SPD = 0.5f;
  static constexpr float NUTS_EXP_BONUS_MAG = 1.5f;
  static constexpr uint32_t DAILY_NUTS_BONUS_NUM_MAX = 3;
  static constexpr uint32_t FIRST_GIVE_NUTS_NUM = 3;
  // The world's unit in logical pixels; y up in the world, y down on the screen, so negate y.
  static constexpr float WORLD_UNIT_PIXELS = 640.0f;

  // "MAJOR.MINOR.BUILD" without leading zeros: "1.1.0".
  [[nodiscard]] static std::string GetNowVersion();
};

// The grade of an anima's panel frame, earned by level.
enum class AnimaPanelFrameType : uint32_t { PLASTIC = 0, IRON = 1, COPPER = 2, SILVER = 3, GOLD = 4, PLATINUM = 5 };

class AnimaDef {
 public:
  // PLASTIC below level 10, then one grade more every ten levels up to PLATINUM from 50.
  [[nodiscard]] static constexpr AnimaPanelFrameType GetPanelFrameType(uint32_t _level) noexcept {
    if (_level >= 50) return AnimaPanelFrameType::PLATINUM;
    return static_cast<AnimaPanelFrameType>(_level / 10);
  }

  static constexpr const char* ANIMA_OBJ_NAME = "AnimaObj";
  static constexpr const char* ANIMA_PANEL_OBJ_NAME = "AnimaPanelObj";
  // The layouts' name of the anima models' render layer (the engine's models layer).
  static constexpr const char* ANIMA_LAYER_NAME = "Anima";
};

// The player's progress through the first-time sequences, stored as a number.
enum class TutorialState : int32_t {
  NONE = 0,
  PROLOGUE_END = 1,
  MAIN_HELP_WIN_END = 2,
  EVOLVE_HELPWIN_START = 3,
  EVOLVE_HELPWIN_END = 4,
  NUTS_ENABLE_END = 5,
  NUTS_HELP_WIN_END = 6,
};

}  // namespace game
