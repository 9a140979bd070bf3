// The desktop sound backend, on SDL's device-less "dummy" driver (it mixes like a real device
// and plays into nothing) and with no usable device at all.
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "sound/vorbis.h"
#include "support/wav.h"

namespace platform::sdl {
namespace {

class ScopedAudioDriver {
 public:
  explicit ScopedAudioDriver(const char* _driver) {
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) m_old = old;
    setenv("SDL_AUDIODRIVER", _driver, 1);
  }
  ~ScopedAudioDriver() {
    if (m_old)
      setenv("SDL_AUDIODRIVER", m_old->c_str(), 1);
    else
      unsetenv("SDL_AUDIODRIVER");
  }
  ScopedAudioDriver(const ScopedAudioDriver&) = delete;
  ScopedAudioDriver& operator=(const ScopedAudioDriver&) = delete;

 private:
  std::optional<std::string> m_old;
};

struct Lines {
  Lines() {
    engine::Log::SetSink([this](engine::LogLevel _l, std::string_view _line) { all.emplace_back(_l, std::string(_line)); }, true);
  }
  ~Lines() { engine::Log::ClearSink(); }
  Lines(const Lines&) = delete;
  Lines& operator=(const Lines&) = delete;
  std::vector<std::pair<engine::LogLevel, std::string>> all;
};

TEST(SdlAudio, PlaysOnTheDummyDeviceWithLiveVolumes) {
  ScopedAudioDriver driver("dummy");
  Lines log;
  SdlAudio audio;
  ASSERT_FALSE(audio.isSilent());
  std::string error;
  // Long enough to be playing still while the test looks.
  const engine::AudioClipPtr music = audio.DecodeClip("Sound/BGM/x", testing_support::SilentWav(30.0, 22050), &error);
  const engine::AudioClipPtr blip = audio.DecodeClip("Sound/SE/y", testing_support::SilentWav(20.0), &error);
  ASSERT_TRUE(music && blip) << error;
  EXPECT_NEAR(music->length(), 30.0, 0.01);  // after conversion to the device's format
  EXPECT_EQ(audio.DecodeClip("z", "no sound here", &error), nullptr);
  EXPECT_FALSE(error.empty());

  const engine::AudioOutputId out = audio.CreateOutput();
  const engine::AudioOutputId other = audio.CreateOutput();
  audio.SetVolume(out, 0.5f);
  audio.Play(out, music);
  audio.PlayOneShot(out, blip);
  audio.PlayOneShot(out, blip);
  audio.Play(other, music);
  EXPECT_TRUE(audio.IsPlaying(out));
  EXPECT_EQ(audio.mixerVolume(out), 64);
  audio.SetVolume(out, 0.25f);  // reaches what already plays
  EXPECT_EQ(audio.mixerVolume(out), 32);
  EXPECT_EQ(audio.mixerVolume(other), 128);

  audio.Stop(out);
  EXPECT_FALSE(audio.IsPlaying(out));
  EXPECT_EQ(audio.mixerVolume(out), 32);  // the one-shots play on
  audio.DestroyOutput(out);
  EXPECT_EQ(audio.mixerVolume(out), -1);
  EXPECT_TRUE(audio.IsPlaying(other));
  EXPECT_TRUE(log.all.empty());
}

// An effect is decoded when it first plays, not when it is loaded: its length is known (in the
// device's format) and a bad file refused at the load, and from its first play on it plays from
// the one decoded copy, as often and as loudly as before.
TEST(SdlAudio, AnEffectIsDecodedWhenItFirstPlays) {
  ScopedAudioDriver driver("dummy");
  Lines log;
  SdlAudio audio;
  ASSERT_FALSE(audio.isSilent());
  std::string error;
  const engine::AudioClipPtr blip = audio.DecodeClip("Sound/SE/blip", testing_support::SilentWav(2.5, 22050), &error);
  const engine::AudioClipPtr unplayed = audio.DecodeClip("Sound/SE/other", testing_support::SilentWav(1.0), &error);
  ASSERT_TRUE(blip && unplayed) << error;
  EXPECT_NEAR(blip->length(), 2.5, 0.01);
  EXPECT_FALSE(SdlAudio::isDecoded(blip)) << "only its length is kept until it plays";
  EXPECT_EQ(audio.DecodeClip("Sound/SE/bad", "RIFF but no wave", &error), nullptr) << "a bad file is still refused at the load";

  const engine::AudioOutputId out = audio.CreateOutput();
  audio.SetVolume(out, 0.5f);
  audio.PlayOneShot(out, blip);
  EXPECT_TRUE(SdlAudio::isDecoded(blip));
  EXPECT_EQ(audio.mixerVolume(out), 64) << "it plays at the output's volume";
  audio.PlayOneShot(out, blip);  // a second time, beside the first
  EXPECT_EQ(audio.mixerVolume(out), 64);
  const engine::AudioOutputId own = audio.CreateOutput();
  audio.Play(own, blip);
  EXPECT_TRUE(audio.IsPlaying(own));
  EXPECT_FALSE(audio.isStreaming(own));
  audio.Stop(own);
  EXPECT_FALSE(audio.IsPlaying(own));
  EXPECT_FALSE(SdlAudio::isDecoded(unplayed));
  audio.DestroyOutput(own);
  audio.DestroyOutput(out);
  EXPECT_TRUE(log.all.empty());
}

// A quiet tone as an Ogg Vorbis file, as the music is shipped.
std::string ToneOgg(double _seconds) {
  soundgen::Wave wave = soundgen::MakeWave(22050, _seconds);
  for (size_t i = 0; i < wave.samples.size(); ++i) wave.samples[i] = 0.2f * static_cast<float>((i / 50) % 2 == 0 ? 1 : -1);
  return soundgen::EncodeOggVorbis(wave, soundgen::MUSIC_VORBIS_QUALITY, 7);
}

TEST(SdlAudio, MusicStreamsAndAChangeOfPieceHandsTheStreamOn) {
  ScopedAudioDriver driver("dummy");
  Lines log;
  SdlAudio audio;
  ASSERT_FALSE(audio.isSilent());
  std::string error;
  const engine::AudioClipPtr first = audio.DecodeClip("Sound/BGM/a", ToneOgg(30.0), &error);
  const engine::AudioClipPtr second = audio.DecodeClip("Sound/BGM/b", ToneOgg(20.0), &error);
  ASSERT_TRUE(first && second) << error;
  EXPECT_NEAR(first->length(), 30.0, 0.01);
  EXPECT_EQ(audio.DecodeClip("Sound/BGM/cut", "OggS but nothing more", &error), nullptr);
  EXPECT_FALSE(error.empty());

  const engine::AudioOutputId a = audio.CreateOutput();
  const engine::AudioOutputId b = audio.CreateOutput();
  audio.SetVolume(a, 0.5f);
  audio.Play(a, first);
  EXPECT_TRUE(audio.isStreaming(a));
  EXPECT_EQ(audio.mixerVolume(a), 64);
  audio.SetVolume(a, 0.25f);
  EXPECT_EQ(audio.mixerVolume(a), 32);

  // The usual change: the new piece starts, the old one stops within the same frame.
  audio.Play(b, second);
  EXPECT_TRUE(audio.IsPlaying(b));  // waiting for the stream counts as playing
  EXPECT_FALSE(audio.isStreaming(b));
  EXPECT_TRUE(audio.isStreaming(a));
  audio.Stop(a);
  EXPECT_FALSE(audio.IsPlaying(a));
  EXPECT_TRUE(audio.isStreaming(b));
  EXPECT_EQ(audio.mixerVolume(b), 128);

  // A cross-fade: the old piece sounds on; at the next frame the new one plays decoded beside it.
  audio.Play(a, first);
  audio.Advance(0.016f);
  EXPECT_TRUE(audio.isStreaming(b));
  EXPECT_TRUE(audio.IsPlaying(a));
  EXPECT_FALSE(audio.isStreaming(a));
  audio.SetVolume(a, 0.5f);
  EXPECT_EQ(audio.mixerVolume(a), 64);
  audio.Stop(b);
  EXPECT_TRUE(audio.IsPlaying(a));
  audio.DestroyOutput(a);
  EXPECT_FALSE(audio.IsPlaying(a));
  EXPECT_TRUE(log.all.empty());
}

TEST(SdlAudio, WithoutASoundDeviceOneWarningThenSilence) {
  ScopedAudioDriver driver("no_such_driver");
  Lines log;
  {
    SdlAudio audio;
    EXPECT_TRUE(audio.isSilent());
    std::string error;
    const engine::AudioClipPtr clip = audio.DecodeClip("Sound/SE/y", testing_support::SilentWav(0.5), &error);
    ASSERT_TRUE(clip) << error;  // clips still load, so the game runs on unchanged
    EXPECT_NEAR(clip->length(), 0.5, 1e-9);
    const engine::AudioClipPtr music = audio.DecodeClip("Sound/BGM/x", ToneOgg(3.0), &error);
    ASSERT_TRUE(music) << error;
    EXPECT_NEAR(music->length(), 3.0, 1e-9);
    const engine::AudioOutputId out = audio.CreateOutput();
    audio.SetVolume(out, 0.5f);
    audio.Play(out, clip);
    audio.PlayOneShot(out, clip);
    EXPECT_FALSE(audio.IsPlaying(out));
    audio.Play(out, music);
    EXPECT_FALSE(audio.IsPlaying(out));
    audio.Stop(out);
    audio.DestroyOutput(out);
  }
  ASSERT_EQ(log.all.size(), 1u);
  EXPECT_EQ(log.all[0].first, engine::LogLevel::WARNING);
  EXPECT_NE(log.all[0].second.find("without sound"), std::string::npos);
}

}  // namespace
}  // namespace platform::sdl
