#include <gtest/gtest.h>

#include "game/sleep/sleep_reward.h"

using game::CalcSleepScore;
using game::SleepScore;

// The score of a sleep: the squared term of the minutes stops at an hour, the linear one goes on;
// frames and rarities each add 9 % of the base per point, rounded down.
TEST(SleepReward, ScoreByChosenSecondsAndCollection) {
  struct Case {
    uint32_t seconds, panel, rare;
    SleepScore expected;
  };
  const Case cases[] = {
      {0, 0, 0, {0, 0, 0, 0}},      {59, 0, 0, {0, 0, 0, 0}},        {60, 0, 0, {1, 0, 0, 1}},       {600, 0, 0, {10, 0, 0, 10}},
      {1800, 0, 0, {32, 0, 0, 32}}, {1800, 10, 5, {32, 28, 14, 74}}, {3599, 0, 0, {69, 0, 0, 69}},   {3600, 0, 0, {70, 0, 0, 70}},
      {3659, 0, 0, {70, 0, 0, 70}}, {3660, 0, 0, {71, 0, 0, 71}},    {7200, 0, 0, {130, 0, 0, 130}}, {1800, 0, 1, {32, 0, 2, 34}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CalcSleepScore(c.seconds, c.panel, c.rare), c.expected) << c.seconds << " s, P " << c.panel << ", R " << c.rare;
  }
}
