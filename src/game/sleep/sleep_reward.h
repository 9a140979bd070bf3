// What a successful sleep pays: a score in stars from the chosen duration, raised by the frame
// grades and the rarities of the collection, and the displayed anima's new level and experience.
#pragma once

#include <cstdint>

#include "game/save/user_rest_journal_data.h"

namespace game {

class SleepManager;

struct SleepScore {
  uint32_t base = 0;
  uint32_t panel = 0;
  uint32_t rare = 0;
  uint32_t total = 0;
  friend bool operator==(const SleepScore&, const SleepScore&) = default;
};

// `_settingTime` in whole seconds; `_totalPanelFrameLv` and `_totalRare` as the data facade sums
// them. The squared term stops growing at 60 minutes; the linear one does not.
[[nodiscard]] SleepScore CalcSleepScore(uint32_t _settingTime, uint32_t _totalPanelFrameLv, uint32_t _totalRare) noexcept;

// The reward of the sleep that just succeeded, stored at once when the count-down ends, before
// any window shows: the score on the home scene's "ResultWin", the stars, the selected anima's
// level and experience in the box record, the nut when the toggle on "NutsButton" is on; the box
// and the player record are saved as one operation. The windows and the show after it only
// display it (the displayed anima keeps its old level and experience for the show to count up
// from). The rest's entry in the rest journal is written in the same operation.
void ApplySleepReward();

// The rest of the home scene's sleep manager ended without a reward (woken, left, or the game
// quit during it): its entry in the rest journal, saved. A rest is written once, however many
// of its ends are noticed.
void RecordUnrewardedRest(SleepManager& _sleep, RestOutcome _outcome);

}  // namespace game
