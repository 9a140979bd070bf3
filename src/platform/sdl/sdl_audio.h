// The desktop sound backend on SDL2_mixer.
//
// - A WAV clip is a mixer chunk and plays on a mixer channel. An Ogg Vorbis clip (the music)
//   stays compressed and plays on the mixer's one music stream, decoded as it goes. Two pieces
//   cross-fade when one is started while the other still sounds: the newer one waits for the
//   stream until the start of the next frame (a piece stopped at once in the same frame, the
//   usual change of music, frees it), and if it is still taken, plays decoded whole on a channel.
// - An output owns the channels it started; its volume goes to all of them at once, so a change
//   reaches sounds already playing. A channel that finished and went to another output is no
//   longer its.
// - No sound device (none present, or SDL_AUDIODRIVER names one that does not work): one
//   warning, then the game runs silent. Clips still load (their lengths are read), so the game
//   behaves the same; nothing is heard and no output reports playing.
#pragma once

#include <memory>
#include <string>

#include "engine/audio.h"

namespace platform::sdl {

class SdlAudio final : public engine::AudioBackend {
 public:
  // Opens the default sound device.
  SdlAudio();
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  std::shared_ptr<engine::AudioClip> DecodeClip(const std::string& _path, std::string_view _bytes, std::string* _error) override;
  engine::AudioOutputId CreateOutput() override;
  void DestroyOutput(engine::AudioOutputId _output) override;
  void Play(engine::AudioOutputId _output, const engine::AudioClipPtr& _clip) override;
  void PlayOneShot(engine::AudioOutputId _output, const engine::AudioClipPtr& _clip) override;
  void Stop(engine::AudioOutputId _output) override;
  void SetVolume(engine::AudioOutputId _output, float _volume) override;
  [[nodiscard]] bool IsPlaying(engine::AudioOutputId _output) const override;
  void Advance(float _deltaTime) override;

  // No device was opened: everything is silent.
  [[nodiscard]] bool isSilent() const noexcept;
  // The mixer volume (0 to 128) of the output's sounds that are playing now, for tests; -1
  // when none plays.
  [[nodiscard]] int mixerVolume(engine::AudioOutputId _output) const;
  // The output's own sound plays on the music stream (not decoded whole), for tests.
  [[nodiscard]] bool isStreaming(engine::AudioOutputId _output) const;
  // The clip's sound is held decoded whole now (an effect once it has played), for tests.
  [[nodiscard]] static bool isDecoded(const engine::AudioClipPtr& _clip);

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace platform::sdl
