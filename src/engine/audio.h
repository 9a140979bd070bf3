// Sound: audio clips loaded by path from the read-only data folder, and sound outputs that play
// them. A platform layer supplies the backend that makes the sound (or only pretends to); the
// engine owns it and is all the game ever sees of it.
//
// - A clip path is a resource path without extension ("Sound/SE/enter"): the file is that path
//   plus the first of AUDIO_CLIP_EXTENSIONS that exists below the read-only data folder. Which
//   formats it may hold (WAV, Ogg Vorbis) is the backend's business; a backend may keep a long
//   compressed clip as it is and decode it while it plays.
// - `Audio::LoadClip` reads and decodes at once. `Audio::LoadClipAsync` hands back a request that
//   completes at the start of a later frame; callers poll `isDone()` once a frame.
// - `AudioSource`, a component, is one sound output: a clip of its own (`Play`, `Stop`,
//   `isPlaying`), one-shots on top of it (`PlayOneShot`: several may overlap, each plays to its
//   end) and one volume for all of them, applied at once to what already sounds.
// - Game time drives the backend: `Audio::BeginFrame` runs at the start of every frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"

namespace engine {

// Looked for in this order.
inline constexpr std::array<const char*, 2> AUDIO_CLIP_EXTENSIONS{".ogg", ".wav"};

// A loaded sound, shared by every output that plays it. Backends derive their own.
class AudioClip {
 public:
  AudioClip(std::string _path, double _length) : m_path(std::move(_path)), m_length(_length) {}
  virtual ~AudioClip() = default;
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // The resource path it was loaded from.
  [[nodiscard]] const std::string& path() const noexcept { return m_path; }
  // Seconds.
  [[nodiscard]] double length() const noexcept { return m_length; }

 private:
  std::string m_path;
  double m_length;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Output ids are never reused within one backend; 0 is no output.
using AudioOutputId = uint32_t;

// What a platform implements to make sound. Called on the main thread only.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // Makes a clip of a sound file's bytes; null, with the reason, when they are no sound this
  // backend can play.
  [[nodiscard]] virtual std::shared_ptr<AudioClip> DecodeClip(const std::string& _path, std::string_view _bytes,
                                                              std::string* _error) = 0;
  [[nodiscard]] virtual AudioOutputId CreateOutput() = 0;
  // Silences everything the output plays and forgets it.
  virtual void DestroyOutput(AudioOutputId _output) = 0;
  // Plays the clip from its start as the output's own sound, replacing the one before.
  virtual void Play(AudioOutputId _output, const AudioClipPtr& _clip) = 0;
  // Plays the clip once beside whatever the output plays.
  virtual void PlayOneShot(AudioOutputId _output, const AudioClipPtr& _clip) = 0;
  // Stops the output's own sound; one-shots play on to their end.
  virtual void Stop(AudioOutputId _output) = 0;
  // 0 to 1, for the own sound and the one-shots, those already sounding included.
  virtual void SetVolume(AudioOutputId _output, float _volume) = 0;
  // The output's own sound is playing (one-shots do not count).
  [[nodiscard]] virtual bool IsPlaying(AudioOutputId _output) const = 0;
  // A frame of game time begins; `_deltaTime` seconds passed since the last one.
  virtual void Advance(float /*_deltaTime*/) {}
};

// An asynchronous clip load; polled once a frame.
class AudioLoadRequest {
 public:
  explicit AudioLoadRequest(std::string _path) : m_path(std::move(_path)) {}
  [[nodiscard]] const std::string& path() const noexcept { return m_path; }
  [[nodiscard]] bool isDone() const noexcept { return m_done; }
  // The loaded clip once done; null when the load failed.
  [[nodiscard]] const AudioClipPtr& clip() const noexcept { return m_clip; }
  [[nodiscard]] const std::string& error() const noexcept { return m_error; }

 private:
  friend class Audio;
  std::string m_path;
  bool m_done = false;
  AudioClipPtr m_clip;
  std::string m_error;
};

using AudioLoadRequestPtr = std::shared_ptr<AudioLoadRequest>;

// The engine's sound service: owns the backend, loads clips, keeps what played this frame.
class Audio {
 public:
  explicit Audio(std::string _dataFolder);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Set before the world makes its first output. Without one, no clip decodes and outputs are
  // silent.
  void SetBackend(std::unique_ptr<AudioBackend> _backend);
  [[nodiscard]] bool hasBackend() const noexcept;
  [[nodiscard]] AudioBackend& backend() noexcept { return *m_backend; }

  // Reads and decodes a clip now. Null (and why) when the file is missing or no sound.
  [[nodiscard]] AudioClipPtr LoadClip(const std::string& _path, std::string* _error = nullptr);
  // Starts a load that completes at the start of the next frame.
  [[nodiscard]] AudioLoadRequestPtr LoadClipAsync(std::string _path);
  [[nodiscard]] size_t pendingLoadCount() const noexcept { return m_pending.size(); }

  // Start of a frame: finishes the loads asked for before it, moves the backend's game time,
  // starts a new list of what played.
  void BeginFrame(float _deltaTime);

  // Paths of the clips started (played or one-shot) since the current frame began; between
  // frames, those of the frame just run.
  [[nodiscard]] const std::vector<std::string>& framePlays() const noexcept { return m_framePlays; }
  void NotePlayed(const AudioClip& _clip) { m_framePlays.push_back(_clip.path()); }

 private:
  std::string m_dataFolder;
  std::unique_ptr<AudioBackend> m_backend;
  bool m_hasBackend = false;
  std::vector<AudioLoadRequestPtr> m_pending;
  std::vector<std::string> m_framePlays;
};

// One sound output on an object. Its output is made when the component wakes (or on first use)
// and silenced when the component goes with its object.
class AudioSource : public Component {
 public:
  AudioSource() = default;
  ~AudioSource() override;
  void Awake() override;
  void OnDestroy() override;

  void SetClip(AudioClipPtr _clip) { m_clip = std::move(_clip); }
  [[nodiscard]] const AudioClipPtr& clip() const noexcept { return m_clip; }

  // Plays the own clip from its start; nothing without a clip.
  void Play();
  void PlayOneShot(const AudioClipPtr& _clip);
  void Stop();
  void SetVolume(float _volume);
  [[nodiscard]] float volume() const noexcept { return m_volume; }
  [[nodiscard]] bool isPlaying() const;
  // The backend's id of this output (0 before first use), for tests and tools.
  [[nodiscard]] AudioOutputId outputId() const noexcept { return m_output; }

 private:
  Audio* EnsureOutput();
  void ReleaseOutput() noexcept;

  AudioClipPtr m_clip;
  float m_volume = 1.0f;
  Audio* m_audio = nullptr;
  AudioOutputId m_output = 0;
};

}  // namespace engine
