// The sound generator: what make_sounds writes, run twice into fresh folders.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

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
#include "sound/vorbis.h"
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
    s[i] =
        static_cast<int16_t>(static_cast<unsigned char>(_wav[44 + 2 * i]) | (static_cast<unsigned char>(_wav[45 + 2 * i]) << 8));
  }
  return s;
}

// An Ogg Vorbis file decoded back, as a player hears it.
struct Decoded {
  long rate = 0;
  int channels = 0;
  std::vector<float> samples;
};

Decoded DecodeOgg(const std::string& _bytes) {
  struct Reader {
    const std::string* bytes;
    size_t at = 0;
  } reader{&_bytes};
  ov_callbacks callbacks{};
  callbacks.read_func = [](void* _to, size_t _size, size_t _count, void* _from) -> size_t {
    auto* r = static_cast<Reader*>(_from);
    const size_t n = std::min(_size * _count, r->bytes->size() - r->at);
    std::copy_n(r->bytes->data() + r->at, n, static_cast<char*>(_to));
    r->at += n;
    return _size == 0 ? 0 : n / _size;
  };
  Decoded d;
  OggVorbis_File file;
  if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) return d;
  const vorbis_info* info = ov_info(&file, -1);
  d.rate = info->rate;
  d.channels = info->channels;
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    const long n = ov_read_float(&file, &pcm, 4096, &section);
    if (n <= 0) break;
    d.samples.insert(d.samples.end(), pcm[0], pcm[0] + n);
  }
  ov_clear(&file);
  return d;
}

double Rms(const std::vector<float>& _s) {
  double sum = 0.0;
  for (float v : _s) sum += static_cast<double>(v) * v;
  return _s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(_s.size()));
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

// Trees of whole sound files are compared by their names, then file by file: printing two
// megabytes of differing bytes would say nothing and take the test down.
void ExpectSameTree(const std::map<std::string, std::string>& _a, const std::map<std::string, std::string>& _b) {
  std::vector<std::string> namesA, namesB;
  for (const auto& [name, bytes] : _a) namesA.push_back(name);
  for (const auto& [name, bytes] : _b) namesB.push_back(name);
  ASSERT_EQ(namesA, namesB);
  for (const auto& [name, bytes] : _a) EXPECT_TRUE(bytes == _b.at(name)) << name << " differs";
}

TEST_F(SoundGen, TwoRunsWriteTheSameBytesAndTheBuildHoldsThem) {
  ExpectSameTree(*files, ReadTree(second->path()));
  ExpectSameTree(ReadTree(fs::path(first->path()) / "Sound"), ReadTree(fs::path(NAPPET_BUILD_DATA_DIR) / "Sound"));
}

// A file an earlier version wrote that this one does not make is taken away, not left to ship.
TEST_F(SoundGen, AFileThisVersionDoesNotWriteIsTakenAway) {
  testing_support::TempDir dir;
  dir.Write("Sound/BGM/main1.wav", "an old piece");
  dir.Write("Sound/SE/retired_effect.wav", "an old effect");
  ASSERT_EQ(std::system(("\"" + std::string(MAKE_SOUNDS) + "\" \"" + dir.path() + "\"").c_str()), 0);
  EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "Sound/BGM/main1.wav"));
  EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "Sound/SE/retired_effect.wav"));
  EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "Sound/BGM/main1.ogg"));
}

TEST_F(SoundGen, ThereIsOneDistinctEffectForEveryBootNameAndEveryPieceOfMusic) {
  std::set<std::string> expected;
  for (const char* name : game::GameWorld::BOOT_SE_NAMES) expected.insert(std::string("Sound/SE/") + name + ".wav");
  for (const char* name : {"main1", "main2", "main3", "evolution", "prologue", "credit", "shop"}) {
    expected.insert(std::string("Sound/BGM/") + name + ".ogg");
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
    if (path.starts_with("Sound/BGM/")) continue;  // below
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
    EXPECT_LE(seconds, 2.5);
    EXPECT_EQ(s.front(), 0);  // starts from silence: no click
    (void)largestStep;
  }
}

// The music is shipped compressed; decoded back it is the synthesised piece: the same samples'
// count, the same level, and little error.
TEST_F(SoundGen, MusicDecodesBackToItsPieceAndLoopsSoftlyForHalfAMinuteOrMore) {
  for (const std::string& name : soundgen::MusicNames()) {
    SCOPED_TRACE(name);
    const soundgen::Wave wave = soundgen::MakeMusic(name);
    const std::string& bytes = files->at("Sound/BGM/" + name + ".ogg");
    EXPECT_LT(bytes.size(), wave.samples.size() * 2 / 8);  // under an eighth of the WAV's size
    const Decoded d = DecodeOgg(bytes);
    ASSERT_EQ(d.rate, soundgen::MUSIC_SAMPLE_RATE);
    ASSERT_EQ(d.channels, 1);
    ASSERT_EQ(d.samples.size(), wave.samples.size());
    EXPECT_GE(wave.length(), 30.0);
    float peak = 0.0f;
    float largestStep = 0.0f;
    double errorSum = 0.0;
    for (size_t i = 0; i < wave.samples.size(); ++i) {
      peak = std::max(peak, std::abs(wave.samples[i]));
      if (i > 0) largestStep = std::max(largestStep, std::abs(wave.samples[i] - wave.samples[i - 1]));
      const double e = d.samples[i] - wave.samples[i];
      errorSum += e * e;
    }
    EXPECT_LE(peak, soundgen::MUSIC_PEAK + 1e-4f);
    // The loop point is no seam: the step from the last sample to the first is no larger than
    // steps inside the piece.
    EXPECT_LE(std::abs(wave.samples.front() - wave.samples.back()), largestStep);
    const double rms = Rms(wave.samples);
    EXPECT_NEAR(Rms(d.samples), rms, rms * 0.05);
    // Signal to error at least 20 dB.
    EXPECT_LT(std::sqrt(errorSum / static_cast<double>(wave.samples.size())), rms * 0.1);
  }
}

}  // namespace
