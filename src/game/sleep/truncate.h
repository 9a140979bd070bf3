// Single-precision results turned into counts, truncated toward zero as the sleep's rules say.
// A value outside the target type is held at its nearest end (and NaN gives 0): the plain cast
// would be undefined there, and a damaged table or a scene setting can produce such values.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace game {

[[nodiscard]] inline uint32_t TruncateToUInt32(float _value) noexcept {
  if (!(_value > 0.0f)) return 0;
  if (_value >= 4294967296.0f) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(_value);
}

[[nodiscard]] inline int32_t TruncateToInt32(float _value) noexcept {
  if (std::isnan(_value)) return 0;
  if (_value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (_value < -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(_value);
}

}  // namespace game
