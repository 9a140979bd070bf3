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

// A mixer chunk, or, without a device, only the length of the sound.
class SdlClip final : public engine::AudioClip {
 public:
  SdlClip(std::string _path, double _length, Mix_Chunk* _chunk) : AudioClip(std::move(_path), _length), m_chunk(_chunk) {}
  ~SdlClip() override {
    // Safe after the device closed: the mixer then only frees the memory.
    if (m_chunk) Mix_FreeChunk(m_chunk);
  }
  [[nodiscard]] Mix_Chunk* chunk() const noexcept { return m_chunk; }

 private:
  Mix_Chunk* m_chunk;
};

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
    int ownChannel = -1;
    Mix_Chunk* ownChunk = nullptr;
    engine::AudioClipPtr ownClip;  // kept alive while it may sound
    std::vector<engine::AudioClipPtr> oneShotClips;
  };
  std::map<engine::AudioOutputId, Output> outputs;
  engine::AudioOutputId lastOutput = 0;
  std::vector<engine::AudioOutputId> channelOwner;  // by channel; 0: nobody

  [[nodiscard]] bool Owns(engine::AudioOutputId _output, int _channel) const {
    return _channel >= 0 && static_cast<size_t>(_channel) < channelOwner.size() && channelOwner[static_cast<size_t>(_channel)] == _output;
  }

  // Starts a chunk on a free channel at the output's volume; -1 when it cannot.
  int Start(engine::AudioOutputId _output, Mix_Chunk* _chunk, float _volume) {
    if (!open || !_chunk) return -1;
    int channel = FreeChannel();
    if (channel < 0) {
      const int more = Mix_AllocateChannels(-1) + START_CHANNELS;
      Mix_AllocateChannels(more);
      channelOwner.resize(static_cast<size_t>(more), 0);
      channel = FreeChannel();
      if (channel < 0) return -1;
    }
    Mix_Volume(channel, MixerVolume(_volume));
    if (Mix_PlayChannel(channel, _chunk, 0) < 0) {
      engine::Log::Warning("a sound cannot be played: {}", Mix_GetError());
      return -1;
    }
    channelOwner[static_cast<size_t>(channel)] = _output;
    return channel;
  }

  [[nodiscard]] static int FreeChannel() {
    for (int c = 0; c < Mix_AllocateChannels(-1); ++c) {
      if (!Mix_Playing(c)) return c;
    }
    return -1;
  }

  // The clips of finished one-shots can go.
  void ForgetFinishedOneShots(engine::AudioOutputId _output, Output& _o) const {
    std::erase_if(_o.oneShotClips, [&](const engine::AudioClipPtr& _clip) {
      Mix_Chunk* chunk = ChunkOf(_clip);
      for (size_t c = 0; c < channelOwner.size(); ++c) {
        if (channelOwner[c] == _output && Mix_Playing(static_cast<int>(c)) && Mix_GetChunk(static_cast<int>(c)) == chunk) return false;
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
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      failure = SDL_GetError();
    } else if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS, CHUNK_SAMPLES) != 0) {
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
  Mix_QuerySpec(&s.frequency, &s.format, &s.channelsPerFrame);
  Mix_AllocateChannels(START_CHANNELS);
  s.channelOwner.assign(START_CHANNELS, 0);
  s.open = true;
}

SdlAudio::~SdlAudio() {
  State& s = *m_state;
  if (s.open) {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
  }
  if (s.audioStarted) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // With nothing else of SDL running, let go of what SDL keeps for the process.
    if (SDL_WasInit(0) == 0) SDL_Quit();
  }
}

bool SdlAudio::isSilent() const noexcept { return !m_state->open; }

std::shared_ptr<engine::AudioClip> SdlAudio::DecodeClip(const std::string& _path, std::string_view _bytes,
                                                        std::string* _error) {
  State& s = *m_state;
  SDL_RWops* rw = SDL_RWFromConstMem(_bytes.data(), static_cast<int>(_bytes.size()));
  if (!rw) {
    if (_error) *_error = SDL_GetError();
    return nullptr;
  }
  if (s.open) {
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
    if (!chunk) {
      if (_error) *_error = Mix_GetError();
      return nullptr;
    }
    const double bytesPerSecond = static_cast<double>(s.frequency) * s.channelsPerFrame * BytesPerSample(s.format);
    return std::make_shared<SdlClip>(_path, chunk->alen / bytesPerSecond, chunk);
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
  return std::make_shared<SdlClip>(_path, bytesPerSecond > 0 ? length / bytesPerSecond : 0.0, nullptr);
}

engine::AudioOutputId SdlAudio::CreateOutput() {
  State& s = *m_state;
  s.outputs[++s.lastOutput] = State::Output{};
  return s.lastOutput;
}

void SdlAudio::DestroyOutput(engine::AudioOutputId _output) {
  State& s = *m_state;
  for (size_t c = 0; c < s.channelOwner.size(); ++c) {
    if (s.channelOwner[c] != _output) continue;
    if (s.open) Mix_HaltChannel(static_cast<int>(c));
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
  if (s.open && s.Owns(_output, o.ownChannel) && Mix_GetChunk(o.ownChannel) == o.ownChunk) Mix_HaltChannel(o.ownChannel);
  if (s.Owns(_output, o.ownChannel)) s.channelOwner[static_cast<size_t>(o.ownChannel)] = 0;
  o.ownChannel = -1;
  o.ownChunk = nullptr;
  o.ownClip.reset();
}

void SdlAudio::SetVolume(engine::AudioOutputId _output, float _volume) {
  State& s = *m_state;
  auto it = s.outputs.find(_output);
  if (it == s.outputs.end()) return;
  it->second.volume = std::clamp(_volume, 0.0f, 1.0f);
  if (!s.open) return;
  const int volume = MixerVolume(it->second.volume);
  for (size_t c = 0; c < s.channelOwner.size(); ++c) {
    if (s.channelOwner[c] == _output) Mix_Volume(static_cast<int>(c), volume);
  }
}

bool SdlAudio::IsPlaying(engine::AudioOutputId _output) const {
  const State& s = *m_state;
  auto it = s.outputs.find(_output);
  if (!s.open || it == s.outputs.end()) return false;
  const State::Output& o = it->second;
  return s.Owns(_output, o.ownChannel) && Mix_Playing(o.ownChannel) && Mix_GetChunk(o.ownChannel) == o.ownChunk;
}

int SdlAudio::mixerVolume(engine::AudioOutputId _output) const {
  const State& s = *m_state;
  if (!s.open) return -1;
  for (size_t c = 0; c < s.channelOwner.size(); ++c) {
    if (s.channelOwner[c] == _output && Mix_Playing(static_cast<int>(c))) return Mix_Volume(static_cast<int>(c), -1);
  }
  return -1;
}

}  // namespace platform::sdl
