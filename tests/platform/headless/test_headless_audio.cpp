/*
 * Checks how a sound's length is read from its bytes, and how the headless audio device follows
 * game time. The length tests build Ogg and WAV data in memory, damage some of it, and walk a
 * table where a negative length marks input that must be refused with an error text. The playback
 * test starts decoded clips on one output and moves the clock itself through Advance.
 */
#include "platform/headless/headless_audio.h"

#include <gtest/gtest.h>

#include <string>

#include "sound/vorbis.h"
#include "support/wav.h"

namespace platform::headless {
namespace {

TEST(OggVorbisLength, ReadsTheSampleCountOfWholeStreamsAndRefusesTheRest) {
  auto ogg = [](int _rate, double _seconds) {
    return soundgen::EncodeOggVorbis(soundgen::MakeWave(_rate, _seconds), soundgen::MUSIC_VORBIS_QUALITY, 1);
  };
  std::string cut = ogg(22050, 4.0);
  // The last Ogg page carries the final sample position, so a stream that loses its end is
  // refused, unlike the cut WAV below.
  cut.resize(cut.size() - 10);
  std::string notVorbis = ogg(22050, 1.0);
  // Offset 29 comes after the 27-byte page header, one segment table byte and the packet type
  // byte.
  notVorbis[29] = 'X';  // the identification header's "vorbis" of the first page
  struct Case {
    const char* what;
    std::string bytes;
    double length;  // < 0: refused
  } cases[] = {
      {"music at 22.05 kHz", ogg(22050, 2.5), 2.5},
      {"44.1 kHz", ogg(44100, 1.0), 1.0},
      {"cut short", cut, -1},
      {"another codec", notVorbis, -1},
      {"a WAV file", testing_support::SilentWav(1.0), -1},
      {"nothing", "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    const double length = OggVorbisLength(c.bytes, &error);
    if (c.length < 0) {
      EXPECT_LT(length, 0.0);
      EXPECT_FALSE(error.empty());
    } else {
      // One sample at 22050 Hz lasts about 4.5e-5 s, so a count that is off by one fails.
      EXPECT_NEAR(length, c.length, 1e-9);
    }
    // Either format by its first bytes.
    EXPECT_EQ(SoundFileLength(c.bytes, nullptr) < 0.0, c.length < 0 && !c.bytes.starts_with("RIFF"));
  }
}

TEST(WavLength, ReadsPcmFilesAndRefusesTheRest) {
  std::string dataFirst = testing_support::SilentWav(1.0);
  dataFirst.replace(12, 4, "LIST");  // the format chunk renamed: samples with no format
  std::string cut = testing_support::SilentWav(1.0);
  // The header still announces 1 s, but 8000 of 16000 sample bytes remain, hence 0.5 s.
  cut.resize(44 + 8000);  // half the samples are missing
  std::string float32 = testing_support::SilentWav(1.0);
  // The format code is the chunk's first field: 12 bytes of RIFF header plus 8 of chunk header.
  float32[20] = 3;  // IEEE float format
  struct Case {
    const char* what;
    std::string bytes;
    double length;  // < 0: refused
  } cases[] = {
      {"mono 16-bit", testing_support::SilentWav(0.5), 0.5},
      {"stereo 16-bit at 44.1 kHz", testing_support::SilentWav(2.0, 44100, 2), 2.0},
      {"mono 8-bit", testing_support::SilentWav(0.25, 8000, 1, 8), 0.25},
      {"no samples", testing_support::SilentWav(0.0), 0.0},
      {"cut short: what is there counts", cut, 0.5},
      {"not RIFF", "hello, not a sound at all", -1},
      {"float samples", float32, -1},
      {"samples before their format", dataFirst, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    const double length = WavLength(c.bytes, &error);
    if (c.length < 0) {
      EXPECT_LT(length, 0.0);
      EXPECT_FALSE(error.empty());
    } else {
      EXPECT_NEAR(length, c.length, 1e-9);
    }
  }
}

TEST(HeadlessAudio, AnOutputPlaysForTheClipsLengthOfGameTimeAndRecordsEveryStart) {
  HeadlessAudio audio;
  std::string error;
  const engine::AudioClipPtr clip = audio.DecodeClip("Sound/BGM/x", testing_support::SilentWav(0.5), &error);
  const engine::AudioClipPtr blip = audio.DecodeClip("Sound/SE/y", testing_support::SilentWav(0.125), &error);
  ASSERT_TRUE(clip && blip) << error;
  const engine::AudioOutputId out = audio.CreateOutput();
  audio.SetVolume(out, 0.25f);
  audio.Play(out, clip);
  audio.PlayOneShot(out, blip);
  audio.PlayOneShot(out, blip);
  EXPECT_EQ(audio.oneShotCount(out), 2u);
  // 0.125 is exact in binary, so three steps give 0.375 s and the fourth lands on 0.5 s without
  // rounding.
  for (int i = 0; i < 3; ++i) audio.Advance(0.125f);
  EXPECT_EQ(audio.oneShotCount(out), 0u);  // each one-shot played to its end
  EXPECT_TRUE(audio.IsPlaying(out));
  audio.Advance(0.125f);
  EXPECT_FALSE(audio.IsPlaying(out));  // 0.5 s passed
  audio.Play(out, clip);
  audio.Stop(out);
  EXPECT_FALSE(audio.IsPlaying(out));

  // Two Play calls and two one-shots; Stop does not take back the start it ended.
  ASSERT_EQ(audio.played().size(), 4u);
  EXPECT_EQ(audio.played()[0].path, "Sound/BGM/x");
  EXPECT_FALSE(audio.played()[0].oneShot);
  EXPECT_TRUE(audio.played()[1].oneShot);
  EXPECT_FLOAT_EQ(audio.played()[1].volume, 0.25f);
  EXPECT_DOUBLE_EQ(audio.played()[3].time, 0.5);

  audio.DestroyOutput(out);
  EXPECT_EQ(audio.outputCount(), 0u);
  audio.Play(out, clip);  // a gone output is ignored
  EXPECT_EQ(audio.played().size(), 4u);
}

}  // namespace
}  // namespace platform::headless
