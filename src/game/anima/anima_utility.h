// Growth rules that need no displayed anima.
#pragma once

#include <cstdint>

namespace game {

// The grade of an anima's panel frame, earned by level.
enum class AnimaPanelFrameType : int32_t { PLASTIC = 0, IRON = 1, COPPER = 2, SILVER = 3, GOLD = 4, PLATINUM = 5 };

class AnimaUtility {
 public:
  // PLASTIC below level 10, then one grade more every ten levels up to PLATINUM from 50.
  [[nodiscard]] static constexpr AnimaPanelFrameType GetPanelFrameType(uint32_t _level) noexcept {
    if (_level >= 50) return AnimaPanelFrameType::PLATINUM;
    return static_cast<AnimaPanelFrameType>(_level / 10);
  }
};

}  // namespace game
