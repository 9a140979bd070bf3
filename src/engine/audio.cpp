#include "engine/audio.h"

#include <algorithm>
#include <optional>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/world.h"

namespace engine {
namespace {

// Stands in until a platform gives a backend (engine tests, tools): knows no sound format.
class NoAudioBackend final : public AudioBackend {
 public:
  std::shared_ptr<AudioClip> DecodeClip(const std::string& /*_path*/, std::string_view /*_bytes*/, std::string* _error) override {
    if (_error) *_error = "no sound backend is set";
    return nullptr;
  }
  // Counts from 1, because ReleaseOutput takes 0 to mean that no output is held.
  AudioOutputId CreateOutput() override { return ++m_lastOutput; }
  void DestroyOutput(AudioOutputId /*_output*/) override {}
  void Play(AudioOutputId /*_output*/, const AudioClipPtr& /*_clip*/) override {}
  void PlayOneShot(AudioOutputId /*_output*/, const AudioClipPtr& /*_clip*/) override {}
  void Stop(AudioOutputId /*_output*/) override {}
  void SetVolume(AudioOutputId /*_output*/, float /*_volume*/) override {}
  bool IsPlaying(AudioOutputId /*_output*/) const override { return false; }

 private:
  AudioOutputId m_lastOutput = 0;
};

}  // namespace

// ---- Audio

Audio::Audio(std::string _dataFolder) : m_dataFolder(std::move(_dataFolder)), m_backend(std::make_unique<NoAudioBackend>()) {}

Audio::~Audio() = default;

void Audio::SetBackend(std::unique_ptr<AudioBackend> _backend) {
  // Has to be read before the move on the next line, which leaves _backend null.
  m_hasBackend = _backend != nullptr;
  m_backend = _backend ? std::move(_backend) : std::make_unique<NoAudioBackend>();
}

bool Audio::hasBackend() const noexcept { return m_hasBackend; }

AudioClipPtr Audio::LoadClip(const std::string& _path, std::string* _error) {
  std::string file;
  std::string error;
  std::optional<std::string> bytes;
  // The first extension with an existing file decides: if that file can't be read, the load fails
  // without trying the later ones.
  for (const char* extension : AUDIO_CLIP_EXTENSIONS) {
    file = JoinPath(m_dataFolder, _path + extension);
    if (!FileExists(file)) continue;
    bytes = ReadWholeFile(file, &error);
    break;
  }
  if (!bytes) {
    // None there: the reason names the last form looked for.
    if (error.empty()) (void)ReadWholeFile(file, &error);
    if (_error) *_error = error;
    return nullptr;
  }
  std::shared_ptr<AudioClip> clip = m_backend->DecodeClip(_path, *bytes, &error);
  if (!clip && _error) *_error = "'" + file + "' is no sound that can be played: " + error;
  return clip;
}

AudioLoadRequestPtr Audio::LoadClipAsync(std::string _path) {
  auto request = std::make_shared<AudioLoadRequest>(std::move(_path));
  m_pending.push_back(request);
  return request;
}

void Audio::BeginFrame(float _deltaTime) {
  m_framePlays.clear();
  m_backend->Advance(_deltaTime);
  // Every pending load was asked for before this frame began.
  auto pending = std::move(m_pending);
  m_pending.clear();
  // Works on the moved-out list, so a request queued while these complete waits for the next
  // frame. A failed load is marked done too, with a null clip and its reason.
  for (auto& request : pending) {
    request->m_clip = LoadClip(request->m_path, &request->m_error);
    request->m_done = true;
  }
}

// ---- AudioSource

AudioSource::~AudioSource() { ReleaseOutput(); }

void AudioSource::Awake() { (void)EnsureOutput(); }

void AudioSource::OnDestroy() { ReleaseOutput(); }

Audio* AudioSource::EnsureOutput() {
  // Without a world or engine nothing is stored, so a source that failed in Awake tries again at
  // its next play.
  if (m_audio) return m_audio;
  World* world = World::Current();
  if (!world || !world->hasEngine()) return nullptr;
  m_audio = &world->engine().audio();
  m_output = m_audio->backend().CreateOutput();
  // Hands over a volume that was set before the output existed.
  m_audio->backend().SetVolume(m_output, m_volume);
  return m_audio;
}

void AudioSource::ReleaseOutput() noexcept {
  // Clearing both fields below makes a second call harmless, as when the destructor follows
  // OnDestroy.
  if (m_audio && m_output != 0) m_audio->backend().DestroyOutput(m_output);
  m_audio = nullptr;
  m_output = 0;
}

void AudioSource::Play() {
  if (!m_clip) return;
  Audio* audio = EnsureOutput();
  if (!audio) return;
  audio->backend().Play(m_output, m_clip);
  audio->NotePlayed(*m_clip);
}

void AudioSource::PlayOneShot(const AudioClipPtr& _clip) {
  if (!_clip) return;
  Audio* audio = EnsureOutput();
  if (!audio) return;
  audio->backend().PlayOneShot(m_output, _clip);
  audio->NotePlayed(*_clip);
}

void AudioSource::Stop() {
  if (m_audio) m_audio->backend().Stop(m_output);
}

void AudioSource::SetVolume(float _volume) {
  // The clamped value is kept even without an output: 1.5 is stored as 1.0 and applied by
  // EnsureOutput later.
  m_volume = std::clamp(_volume, 0.0f, 1.0f);
  if (m_audio) m_audio->backend().SetVolume(m_output, m_volume);
}

bool AudioSource::isPlaying() const { return m_audio && m_audio->backend().IsPlaying(m_output); }

}  // namespace engine
