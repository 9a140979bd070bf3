// The sound generator: what make_sounds writes, run twice into fresh folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/files.h"
#include "game/boot/game_world.h"
#include "sound/sounds.h"
#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;

// Every file below `_root`, by path relative to it.
std::map<std::string, std::string> ReadTree(const fs::path& _root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(_root)) {
    if (!entry.is_regular_file()) continue;
    files[fs::relative(entry.path(), _root).string()] = engine::ReadWholeFile(entry.path().string()).value_or("");
  }
  return files;
}

std::vector<int16_t> Samples(const std::string& _wav) {
  std::vector<int16_t> s((_wav.size() - 44) / 2);
  for (size_t i = 0; i < s.size(); ++i) {
    s[i] = static_cast<int16_t>(static_cast<unsigned char>(_wav[44 + 2 * i]) | (static_cast<unsigned char>(_wav[45 + 2 * i]) << 8));
  }
  return s;
}

uint32_t Rate(const std::string& _wav) {
  return static_cast<uint32_t>(static_cast<unsigned char>(_wav[24]) | (static_cast<unsigned char>(_wav[25]) << 8) |
                               (static_cast<unsigned char>(_wav[26]) << 16));
}

class SoundGen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    first = new testing_support::TempDir;
    second = new testing_support::TempDir;
    for (const auto* dir : {first, second}) {
      const std::string command = std::string(MAKE_SOUNDS) + " " + dir->path();
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    files = new std::map<std::string, std::string>(ReadTree(first->path()));
  }
  static void TearDownTestSuite() {
    delete files;
    delete first;
    delete second;
  }
  static inline testing_support::TempDir* first = nullptr;
  static inline testing_support::TempDir* second = nullptr;
  static inline std::map<std::string, std::string>* files = nullptr;
};

TEST_F(SoundGen, TwoRunsWriteTheSameBytesAndTheBuildHoldsThem) {
  EXPECT_EQ(*files, ReadTree(second->path()));
  std::map<std::string, std::string> built = ReadTree(fs::path(NAPPET_BUILD_DATA_DIR) / "Sound");
  std::map<std::string, std::string> made = ReadTree(fs::path(first->path()) / "Sound");
  EXPECT_EQ(made, built);
}

TEST_F(SoundGen, ThereIsOneDistinctEffectForEveryBootNameAndEveryPieceOfMusic) {
  std::set<std::string> expected;
  for (const char* name : game::GameWorld::BOOT_SE_NAMES) expected.insert(std::string("Sound/SE/") + name + ".wav");
  for (const char* name : {"main1", "main2", "main3", "evolution", "prologue", "credit", "shop"}) {
    expected.insert(std::string("Sound/BGM/") + name + ".wav");
  }
  std::set<std::string> written;
  for (const auto& [path, bytes] : *files) written.insert(path);
  EXPECT_EQ(written, expected);

  std::vector<const std::string*> effects;
  for (const auto& [path, bytes] : *files) {
    if (path.starts_with("Sound/SE/")) effects.push_back(&bytes);
  }
  ASSERT_EQ(effects.size(), 23u);
  for (size_t i = 0; i < effects.size(); ++i) {
    for (size_t j = i + 1; j < effects.size(); ++j) EXPECT_NE(*effects[i], *effects[j]) << i << " and " << j;
  }
}

TEST_F(SoundGen, EffectsAreShortAndMusicLoopsSoftlyForHalfAMinuteOrMore) {
  for (const auto& [path, bytes] : *files) {
    SCOPED_TRACE(path);
    const std::vector<int16_t> s = Samples(bytes);
    ASSERT_FALSE(s.empty());
    const double seconds = static_cast<double>(s.size()) / Rate(bytes);
    int peak = 0;
    int largestStep = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      peak = std::max(peak, std::abs(static_cast<int>(s[i])));
      if (i > 0) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    }
    // Soft levels: nothing near full scale.
    EXPECT_LE(peak, std::lround(32767 * soundgen::EFFECT_PEAK) + 1);
    if (path.starts_with("Sound/SE/")) {
      EXPECT_LE(seconds, 2.5);
      EXPECT_EQ(s.front(), 0);  // starts from silence: no click
    } else {
      EXPECT_GE(seconds, 30.0);
      EXPECT_LE(peak, std::lround(32767 * soundgen::MUSIC_PEAK) + 1);
      // The loop point is no seam: the step from the last sample to the first is no larger than
      // steps inside the piece.
      EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
    }
  }
}

}  // namespace
