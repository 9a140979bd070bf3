#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/log.h"
#include "platform/headless/headless_audio.h"
#include "platform/sdl/mixer_library.h"

namespace platform::sdl {
namespace {

// While alive, the process's standard error goes nowhere. The sound libraries below SDL (ALSA,
// a sound server's client) write their own complaints there when no device answers; the game
// says it once, in its own words, from SDL's error text.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    m_saved = dup(STDERR_FILENO);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (m_saved >= 0 && devNull >= 0) dup2(devNull, STDERR_FILENO);
    if (devNull >= 0) close(devNull);
  }
  ~QuietStandardError() {
    if (m_saved < 0) return;
    std::fflush(stderr);
    dup2(m_saved, STDERR_FILENO);
    close(m_saved);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int m_saved = -1;
};

// Enough for two pieces of music and a burst of effects; more are made when all are busy.
constexpr int START_CHANNELS = 32;
constexpr int CHUNK_SAMPLES = 1024;

// A sound's file kept as it is: a compressed piece decoded while it plays on the mixer's one
// music stream, an effect decoded whole into a mixer chunk when it first plays (so the effects
// of screens not visited take no room); without a device, only the length of the sound.
class SdlClip final : public engine::AudioClip {
 public:
  SdlClip(std::string _path, double _length) : AudioClip(std::move(_path), _length) {}
  // `_music` (null for an effect) streams from `_bytes`, which the clip keeps for it.
  SdlClip(std::string _path, double _length, std::unique_ptr<const std::string> _bytes, Mix_Music* _music)
      : AudioClip(std::move(_path), _length), m_bytes(std::move(_bytes)), m_music(_music) {}
  ~SdlClip() override {
    // Safe after the device closed: the mixer then only frees the memory.
    if (m_music) Mixer().FreeMusic(m_music);
    if (m_chunk) Mixer().FreeChunk(m_chunk);
  }
  SdlClip(const SdlClip&) = delete;
  SdlClip& operator=(const SdlClip&) = delete;

  [[nodiscard]] Mix_Music* music() const noexcept { return m_music; }
  // The decoded sound, decoded whole the first time it is asked for: an effect when it first
  // plays, a streamed piece when the stream is taken by another piece still sounding. An
  // effect's file goes then; the chunk is all it needs from there on.
  [[nodiscard]] Mix_Chunk* chunk() const {
    if (!m_chunk && m_bytes && !m_decodeFailed) {
      m_chunk = Mixer().LoadWAV_RW(SDL_RWFromConstMem(m_bytes->data(), static_cast<int>(m_bytes->size())), 1);
      if (!m_chunk) {
        engine::Log::Warning("'{}' cannot be decoded: {}", path(), Mix_GetError());
        m_decodeFailed = true;
      } else if (!m_music) {
        m_bytes.reset();
      }
    }
    return m_chunk;
  }
  [[nodiscard]] bool decoded() const noexcept { return m_chunk != nullptr; }

 private:
  mutable Mix_Chunk* m_chunk = nullptr;
  mutable bool m_decodeFailed = false;
  mutable std::unique_ptr<const std::string> m_bytes;
  Mix_Music* m_music = nullptr;
};

const SdlClip* SdlClipOf(const engine::AudioClipPtr& _clip) { return dynamic_cast<const SdlClip*>(_clip.get()); }

Mix_Chunk* ChunkOf(const engine::AudioClipPtr& _clip) {
  const auto* clip = dynamic_cast<const SdlClip*>(_clip.get());
  return clip ? clip->chunk() : nullptr;
}

int MixerVolume(float _volume) { return static_cast<int>(std::lround(std::clamp(_volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

int BytesPerSample(Uint16 _format) { return SDL_AUDIO_BITSIZE(_format) / 8; }

}  // namespace

struct SdlAudio::State {
  bool open = false;  // the mixer has a device
  bool audioStarted = false;
  int frequency = 0;
  Uint16 format = 0;
  int channelsPerFrame = 0;

  struct Output {
    float volume = 1.0f;
    bool ownOnStream = false;     // the own sound plays on the music stream
    bool waitsForStream = false;  // the own sound is a streamed piece waiting for the stream
    int ownChannel = -1;
    Mix_Chunk* ownChunk = nullptr;
    engine::AudioClipPtr ownClip;  // kept alive while it may sound
    std::vector<engine::AudioClipPtr> oneShotClips;
  };
  std::map<engine::AudioOutputId, Output> outputs;
  engine::AudioOutputId lastOutput = 0;
  std::vector<engine::AudioOutputId> channelOwner;  // by channel; 0: nobody
  engine::AudioOutputId streamOwner = 0;            // whose sound the music stream plays; 0: nobody

  engine::AudioOutputId streamWaiter = 0;  // the output whose piece waits for it; 0: none

  [[nodiscard]] bool OwnsStream(engine::AudioOutputId _output) const {
    return open && streamOwner == _output && Mixer().PlayingMusic() != 0;
  }
  [[nodiscard]] bool StreamFree() const { return streamOwner == 0 || !OwnsStream(streamOwner); }

  // Starts the output's own clip on the stream; false when the mixer refuses.
  bool StartStream(engine::AudioOutputId _output, Output& _o) {
    const SdlClip* clip = SdlClipOf(_o.ownClip);
    Mixer().VolumeMusic(MixerVolume(_o.volume));
    if (Mixer().PlayMusic(clip->music(), 0) != 0) {
      engine::Log::Warning("a piece of music cannot be played: {}", Mix_GetError());
      return false;
    }
    streamOwner = _output;
    _o.ownOnStream = true;
    return true;
  }

  // The waiting piece gets the stream if it is free now, else (`_orDecode`) a channel.
  void ServeWaiter(bool _orDecode) {
    if (streamWaiter == 0) return;
    auto it = outputs.find(streamWaiter);
    if (it == outputs.end()) {
      streamWaiter = 0;
      return;
    }
    const engine::AudioOutputId id = streamWaiter;
    Output& o = it->second;
    if (StreamFree()) {
      streamWaiter = 0;
      o.waitsForStream = false;
      if (StartStream(id, o)) return;
    } else if (_orDecode) {
      streamWaiter = 0;
      o.waitsForStream = false;
    } else {
      return;
    }
    o.ownChunk = ChunkOf(o.ownClip);
    o.ownChannel = Start(id, o.ownChunk, o.volume);
  }

  [[nodiscard]] bool Owns(engine::AudioOutputId _output, int _channel) const {
    return _channel >= 0 && static_cast<size_t>(_channel) < channelOwner.size() &&
           channelOwner[static_cast<size_t>(_channel)] == _output;
  }

  // Starts a chunk on a free channel at the output's volume; -1 when it cannot.
  int Start(engine::AudioOutputId _output, Mix_Chunk* _chunk, float _volume) {
    if (!open || !_chunk) return -1;
    int channel = FreeChannel();
    if (channel < 0) {
      const int more = Mixer().AllocateChannels(-1) + START_CHANNELS;
      Mixer().AllocateChannels(more);
      channelOwner.resize(static_cast<size_t>(more), 0);
      channel = FreeChannel();
      if (channel < 0) return -1;
    }
    Mixer().Volume(channel, MixerVolume(_volume));
    if (Mixer().PlayChannel(channel, _chunk, 0) < 0) {
      engine::Log::Warning("a sound cannot be played: {}", Mix_GetError());
      return -1;
    }
    channelOwner[static_cast<size_t>(channel)] = _output;
    return channel;
  }

  [[nodiscard]] static int FreeChannel() {
    for (int c = 0; c < Mixer().AllocateChannels(-1); ++c) {
      if (!Mixer().Playing(c)) return c;
    }
    return -1;
  }

  // The clips of finished one-shots can go.
  void ForgetFinishedOneShots(engine::AudioOutputId _output, Output& _o) const {
    std::erase_if(_o.oneShotClips, [&](const engine::AudioClipPtr& _clip) {
      Mix_Chunk* chunk = ChunkOf(_clip);
      for (size_t c = 0; c < channelOwner.size(); ++c) {
        if (channelOwner[c] == _output && Mixer().Playing(static_cast<int>(c)) && Mixer().GetChunk(static_cast<int>(c)) == chunk)
          return false;
      }
      return true;
    });
  }
};

SdlAudio::SdlAudio() : m_state(std::make_unique<State>()) {
  State& s = *m_state;
  std::string failure;
  {
    const QuietStandardError quiet;
    // The mixer library is loaded here, by the first backend that opens a device.
    if (!LoadMixerLibrary(&failure)) {
      // `failure` names the library or the function that is missing.
    } else if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      failure = SDL_GetError();
    } else if (Mixer().OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS, CHUNK_SAMPLES) != 0) {
      failure = Mix_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
      s.audioStarted = true;
    }
  }
  if (!s.audioStarted) {
    engine::Log::Warning("no sound device ({}); the game runs without sound", failure.empty() ? "no reason given" : failure);
    return;
  }
  Mixer().QuerySpec(&s.frequency, &s.format, &s.channelsPerFrame);
  Mixer().AllocateChannels(START_CHANNELS);
  s.channelOwner.assign(START_CHANNELS, 0);
  s.open = true;
}

SdlAudio::~SdlAudio() {
  State& s = *m_state;
  if (s.open) {
    Mixer().HaltMusic();
    Mixer().HaltChannel(-1);
    Mixer().CloseAudio();
  }
  if (s.audioStarted) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // With nothing else of SDL running, let go of what SDL keeps for the process.
    if (SDL_WasInit(0) == 0) SDL_Quit();
  }
}

bool SdlAudio::isSilent() const noexcept { return !m_state->open; }

std::shared_ptr<engine::AudioClip> SdlAudio::DecodeClip(const std::string& _path, std::string_view _bytes, std::string* _error) {
  State& s = *m_state;
  SDL_RWops* rw = SDL_RWFromConstMem(_bytes.data(), static_cast<int>(_bytes.size()));
  if (!rw) {
    if (_error) *_error = SDL_GetError();
    return nullptr;
  }
  if (_bytes.starts_with("OggS")) {
    SDL_RWclose(rw);
    // Long pieces: kept compressed, decoded as they play.
    if (!s.open) {
      const double length = headless::OggVorbisLength(_bytes, _error);
      if (length < 0.0) return nullptr;
      return std::make_shared<SdlClip>(_path, length);
    }
    auto bytes = std::make_unique<const std::string>(_bytes);
    Mix_Music* music = Mixer().LoadMUS_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1);
    if (!music) {
      if (_error) *_error = Mix_GetError();
      return nullptr;
    }
    const double length = Mixer().MusicDuration(music);
    return std::make_shared<SdlClip>(_path, length > 0.0 ? length : 0.0, std::move(bytes), music);
  }
  if (s.open) {
    Mix_Chunk* chunk = Mixer().LoadWAV_RW(rw, 1);
    if (!chunk) {
      if (_error) *_error = Mix_GetError();
      return nullptr;
    }
    // Decoded now for its length in the device's format and to refuse a bad file here, then
    // let go until it plays.
    const double bytesPerSecond = static_cast<double>(s.frequency) * s.channelsPerFrame * BytesPerSample(s.format);
    const double length = chunk->alen / bytesPerSecond;
    Mixer().FreeChunk(chunk);
    return std::make_shared<SdlClip>(_path, length, std::make_unique<const std::string>(_bytes), nullptr);
  }
  // Silent: the file is still read, for its length and to report a bad one the same way.
  SDL_AudioSpec wavFormat{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &wavFormat, &buffer, &length)) {
    if (_error) *_error = SDL_GetError();
    return nullptr;
  }
  SDL_FreeWAV(buffer);
  const double bytesPerSecond = static_cast<double>(wavFormat.freq) * wavFormat.channels * BytesPerSample(wavFormat.format);
  return std::make_shared<SdlClip>(_path, bytesPerSecond > 0 ? length / bytesPerSecond : 0.0);
}

engine::AudioOutputId SdlAudio::CreateOutput() {
  State& s = *m_state;
  s.outputs[++s.lastOutput] = State::Output{};
  return s.lastOutput;
}

void SdlAudio::DestroyOutput(engine::AudioOutputId _output) {
  State& s = *m_state;
  if (s.streamWaiter == _output) s.streamWaiter = 0;
  if (s.streamOwner == _output) {
    if (s.open) Mixer().HaltMusic();
    s.streamOwner = 0;
    s.ServeWaiter(false);
  }
  for (size_t c = 0; c < s.channelOwner.size(); ++c) {
    if (s.channelOwner[c] != _output) continue;
    if (s.open) Mixer().HaltChannel(static_cast<int>(c));
    s.channelOwner[c] = 0;
  }
  s.outputs.erase(_output);
}

void SdlAudio::Play(engine::AudioOutputId _output, const engine::AudioClipPtr& _clip) {
  State& s = *m_state;
  auto it = s.outputs.find(_output);
  if (it == s.outputs.end() || !_clip) return;
  Stop(_output);
  State::Output& o = it->second;
  o.ownClip = _clip;
  const SdlClip* clip = SdlClipOf(_clip);
  if (s.open && clip && clip->music()) {
    if (s.StreamFree()) {
      if (s.StartStream(_output, o)) return;
    } else {
      // Another piece still sounds there; an earlier waiter can wait no longer.
      s.ServeWaiter(true);
      s.streamWaiter = _output;
      o.waitsForStream = true;
      return;
    }
  }
  o.ownChunk = ChunkOf(_clip);
  o.ownChannel = s.Start(_output, o.ownChunk, o.volume);
}

void SdlAudio::PlayOneShot(engine::AudioOutputId _output, const engine::AudioClipPtr& _clip) {
  State& s = *m_state;
  auto it = s.outputs.find(_output);
  if (it == s.outputs.end() || !_clip) return;
  s.ForgetFinishedOneShots(_output, it->second);
  if (s.Start(_output, ChunkOf(_clip), it->second.volume) >= 0) it->second.oneShotClips.push_back(_clip);
}

void SdlAudio::Stop(engine::AudioOutputId _output) {
  State& s = *m_state;
  auto it = s.outputs.find(_output);
  if (it == s.outputs.end()) return;
  State::Output& o = it->second;
  if (s.streamWaiter == _output) s.streamWaiter = 0;
  o.waitsForStream = false;
  const bool freesStream = o.ownOnStream && s.streamOwner == _output;
  o.ownOnStream = false;
  if (freesStream) {
    if (s.open) Mixer().HaltMusic();
    s.streamOwner = 0;
  }
  if (s.open && s.Owns(_output, o.ownChannel) && Mixer().GetChunk(o.ownChannel) == o.ownChunk) Mixer().HaltChannel(o.ownChannel);
  if (s.Owns(_output, o.ownChannel)) s.channelOwner[static_cast<size_t>(o.ownChannel)] = 0;
  o.ownChannel = -1;
  o.ownChunk = nullptr;
  o.ownClip.reset();
  if (freesStream) s.ServeWaiter(false);
}

void SdlAudio::SetVolume(engine::AudioOutputId _output, float _volume) {
  State& s = *m_state;
  auto it = s.outputs.find(_output);
  if (it == s.outputs.end()) return;
  it->second.volume = std::clamp(_volume, 0.0f, 1.0f);
  if (!s.open) return;
  const int volume = MixerVolume(it->second.volume);
  if (s.streamOwner == _output) Mixer().VolumeMusic(volume);
  for (size_t c = 0; c < s.channelOwner.size(); ++c) {
    if (s.channelOwner[c] == _output) Mixer().Volume(static_cast<int>(c), volume);
  }
}

bool SdlAudio::IsPlaying(engine::AudioOutputId _output) const {
  const State& s = *m_state;
  auto it = s.outputs.find(_output);
  if (!s.open || it == s.outputs.end()) return false;
  const State::Output& o = it->second;
  if (o.waitsForStream) return true;
  if (o.ownOnStream) return s.OwnsStream(_output);
  return s.Owns(_output, o.ownChannel) && Mixer().Playing(o.ownChannel) && Mixer().GetChunk(o.ownChannel) == o.ownChunk;
}

int SdlAudio::mixerVolume(engine::AudioOutputId _output) const {
  const State& s = *m_state;
  if (!s.open) return -1;
  if (s.OwnsStream(_output)) return Mixer().VolumeMusic(-1);
  for (size_t c = 0; c < s.channelOwner.size(); ++c) {
    if (s.channelOwner[c] == _output && Mixer().Playing(static_cast<int>(c))) return Mixer().Volume(static_cast<int>(c), -1);
  }
  return -1;
}

void SdlAudio::Advance(float /*_deltaTime*/) { m_state->ServeWaiter(true); }

bool SdlAudio::isStreaming(engine::AudioOutputId _output) const { return m_state->OwnsStream(_output); }

bool SdlAudio::isDecoded(const engine::AudioClipPtr& _clip) {
  const SdlClip* clip = SdlClipOf(_clip);
  return clip && clip->decoded();
}

}  // namespace platform::sdl
