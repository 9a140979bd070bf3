// Running totals of elapsed time, kept in the preferences store across app runs: the total
// (while the app runs and while it is closed) and a play time that counts only while enabled,
// against an optional limit. Nothing else in the game reads them.
//
// The totals are restored when the component is made, the closed time being added to the total,
// and written back to the store every frame; the store itself reaches its file on its own rhythm.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/object.h"

namespace game {

class TimeCountData : public engine::Component {
 public:
  static constexpr const char* KEY_LAST_TICK = "lastTick";
  static constexpr const char* KEY_TOTAL_TIME = "totalTime";
  static constexpr const char* KEY_TOTAL_PLAY_TIME = "totalPlayTime";
  static constexpr const char* KEY_PLAY_TIME_LIMIT = "playTimeLimit";

  void Awake() override;
  void Update(float _deltaTime) override;

  void CountBegin() noexcept { isEnablePlayTimeCount = true; }
  // Play-time counting off, its total and its limit back to 0.
  void CountEnd() noexcept;
  void Reset() noexcept { totalTime = 0.0f; }

  [[nodiscard]] float TotalTime() const noexcept { return totalTime; }
  void SetTotalTime(float _value) noexcept { totalTime = _value; }
  [[nodiscard]] float TotalPlayTime() const noexcept { return totalPlayTime; }
  void SetTotalPlayTime(float _value) noexcept { totalPlayTime = _value; }
  // 0: no limit.
  [[nodiscard]] float TimeLimit() const noexcept { return timeLimit; }
  void SetTimeLimit(float _value) noexcept { timeLimit = _value; }
  // Whole seconds between the last stored tick and this component's creation.
  [[nodiscard]] int32_t DeltaTime() const noexcept { return deltaTime; }
  void SetDeltaTime(int32_t _value) noexcept { deltaTime = _value; }
  // The play time left before the limit.
  [[nodiscard]] float CurrentTimeCount() const noexcept { return timeLimit - totalPlayTime; }
  [[nodiscard]] bool IsEnablePlayTimeCount() const noexcept { return isEnablePlayTimeCount; }

  // A stored tick count: a whole decimal number within the clock's range (year 1 to 9999), or
  // nothing for any other text.
  [[nodiscard]] static std::optional<int64_t> ParseTick(std::string_view _text) noexcept;

 private:
  float totalTime = 0.0f;
  float totalPlayTime = 0.0f;
  float timeLimit = 0.0f;
  int32_t deltaTime = 0;
  bool isEnablePlayTimeCount = false;
};

}  // namespace game
