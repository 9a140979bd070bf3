// The windowless sound backend: plays nothing, yet keeps time like a real device. It reads the
// length of every clip (PCM WAV or Ogg Vorbis), so an output's own sound "is playing" for that many seconds
// of game time and then stops, and it records every start for tests and automation.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"

namespace platform::headless {

class HeadlessAudio final : public engine::AudioBackend {
 public:
  struct PlayRecord {
    std::string path;  // the clip's resource path
    engine::AudioOutputId output = 0;
    bool oneShot = false;
    float volume = 0.0f;  // the output's volume when it started
    double time = 0.0;    // game seconds since the backend was made
  };

  std::shared_ptr<engine::AudioClip> DecodeClip(const std::string& _path, std::string_view _bytes, std::string* _error) override;
  engine::AudioOutputId CreateOutput() override;
  void DestroyOutput(engine::AudioOutputId _output) override;
  void Play(engine::AudioOutputId _output, const engine::AudioClipPtr& _clip) override;
  void PlayOneShot(engine::AudioOutputId _output, const engine::AudioClipPtr& _clip) override;
  void Stop(engine::AudioOutputId _output) override;
  void SetVolume(engine::AudioOutputId _output, float _volume) override;
  [[nodiscard]] bool IsPlaying(engine::AudioOutputId _output) const override;
  void Advance(float _deltaTime) override;

  // Every start since the backend was made, oldest first.
  [[nodiscard]] const std::vector<PlayRecord>& played() const noexcept { return m_played; }
  // The output's volume now (0 for an unknown output).
  [[nodiscard]] float volume(engine::AudioOutputId _output) const;
  // One-shots of the output still sounding.
  [[nodiscard]] size_t oneShotCount(engine::AudioOutputId _output) const;
  // Outputs that exist now.
  [[nodiscard]] size_t outputCount() const noexcept { return m_outputs.size(); }

 private:
  struct Voice {
    engine::AudioClipPtr clip;
    double position = 0.0;  // seconds played
  };
  struct Output {
    float volume = 1.0f;
    bool playing = false;
    Voice own;
    std::vector<Voice> oneShots;
  };
  void Record(engine::AudioOutputId _output, const engine::AudioClipPtr& _clip, bool _oneShot);

  std::map<engine::AudioOutputId, Output> m_outputs;
  engine::AudioOutputId m_lastOutput = 0;
  double m_time = 0.0;
  std::vector<PlayRecord> m_played;
};

// Reads the length in seconds of a PCM WAV file's bytes; negative (and why) when they are none.
[[nodiscard]] double WavLength(std::string_view _bytes, std::string* _error);
// The same for an Ogg Vorbis file, from its pages' framing and sample counts (nothing is
// decoded: the page checksums are not checked).
[[nodiscard]] double OggVorbisLength(std::string_view _bytes, std::string* _error);
// Either of the two, by the file's first bytes.
[[nodiscard]] double SoundFileLength(std::string_view _bytes, std::string* _error);

}  // namespace platform::headless
