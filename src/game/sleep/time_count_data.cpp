#include "game/sleep/time_count_data.h"

#include <charconv>
#include <iterator>
#include <limits>
#include <string>

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/world.h"

namespace game {

std::optional<int64_t> TimeCountData::ParseTick(std::string_view _text) noexcept {
  static const int64_t s_maxTick = engine::WallClock::FromLocal({.year = 10000, .month = 1, .day = 1}) - 1;
  int64_t value = 0;
  const char* end = _text.data() + _text.size();
  const auto [ptr, ec] = std::from_chars(_text.data(), end, value);
  if (_text.empty() || ec != std::errc{} || ptr != end || value < 0 || value > s_maxTick) return std::nullopt;
  return value;
}

void TimeCountData::Awake() {
  engine::Engine& eng = world().engine();
  const engine::Preferences& prefs = eng.prefs();
  const int64_t now = eng.clock().NowTicks();

  int64_t lastTick = now;
  const std::string stored = prefs.GetString(KEY_LAST_TICK);
  if (!stored.empty()) {
    if (const std::optional<int64_t> parsed = ParseTick(stored)) {
      lastTick = *parsed;
    } else {
      engine::Log::Warning("[TimeCountData] the stored \"{}\" is not a tick count; the time since the last run is not counted",
                           KEY_LAST_TICK);
    }
  }
  // Both ticks lie within the clock's range, so the difference cannot overflow; the seconds are
  // held to what the field can carry.
  int64_t seconds = (now - lastTick) / engine::TICKS_PER_SECOND;
  if (seconds < 0) {
    // The clock was set back since the last run (or local time fell back an hour): the closed
    // time is unknown, and the total must not shrink for it.
    engine::Log::Warning("[TimeCountData] the clock is {} s behind the last run; the time since then is not counted", -seconds);
    seconds = 0;
  }
  constexpr int64_t hi = std::numeric_limits<int32_t>::max();
  deltaTime = static_cast<int32_t>(seconds > hi ? hi : seconds);

  totalTime = (prefs.HasKey(KEY_TOTAL_TIME) ? prefs.GetFloat(KEY_TOTAL_TIME) : 0.0f) + static_cast<float>(deltaTime);
  totalPlayTime = prefs.HasKey(KEY_TOTAL_PLAY_TIME) ? prefs.GetFloat(KEY_TOTAL_PLAY_TIME) : 0.0f;
  timeLimit = prefs.HasKey(KEY_PLAY_TIME_LIMIT) ? prefs.GetFloat(KEY_PLAY_TIME_LIMIT) : 0.0f;
  isEnablePlayTimeCount = timeLimit != 0.0f;
}

void TimeCountData::Update(float _deltaTime) {
  if (isEnablePlayTimeCount) totalPlayTime += _deltaTime;
  totalTime += _deltaTime;

  engine::Engine& eng = world().engine();
  engine::Preferences& prefs = eng.prefs();
  // The keys are made once, not as four texts a frame.
  static const std::string s_lastTick = KEY_LAST_TICK;
  static const std::string s_totalTime = KEY_TOTAL_TIME;
  static const std::string s_totalPlayTime = KEY_TOTAL_PLAY_TIME;
  static const std::string s_playTimeLimit = KEY_PLAY_TIME_LIMIT;
  // The store is in memory; its file is written on the engine's flush rhythm, not here.
  char tick[24];
  const auto written = std::to_chars(std::begin(tick), std::end(tick), eng.clock().NowTicks());
  prefs.SetString(s_lastTick, std::string_view(tick, static_cast<size_t>(written.ptr - tick)));
  prefs.SetFloat(s_totalTime, totalTime);
  prefs.SetFloat(s_totalPlayTime, totalPlayTime);
  prefs.SetFloat(s_playTimeLimit, timeLimit);
}

void TimeCountData::CountEnd() noexcept {
  isEnablePlayTimeCount = false;
  totalPlayTime = 0.0f;
  timeLimit = 0.0f;
}

}  // namespace game
