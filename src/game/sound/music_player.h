// One piece of background music on its own scene object "MusicPlayer": loaded by name, played
// with a fade-in, stopped with a fade-out, repeated while it plays. `SoundManager` keeps at most
// two: the current piece and the one fading out.
//
// Changes of state take effect in the per-frame `Update`, which sets the output's volume and
// (re)starts the piece: a piece that reaches its end starts again in the next frame.
#pragma once

#include <cstdint>
#include <string>

#include "engine/audio.h"
#include "engine/object.h"

namespace game {

class MusicPlayer {
 public:
  enum class State : int32_t { NONE = 0, PLAY = 1, PAUSE = 2, STOP = 3 };

  static constexpr const char* OBJECT_NAME = "MusicPlayer";
  static constexpr const char* PATH_PREFIX = "Sound/BGM/";

  // Loads "Sound/BGM/" + name at once. False, with a warning, when there is no such music: the
  // player then has no output and its other operations do nothing.
  bool Load(const std::string& _name);
  // Fades in from silence over `_fadeInTime` seconds (at once when 0), or restarts after Pause.
  void Play(float _fadeInTime);
  // Stops the output; a later Play starts the piece from its beginning.
  void Pause();
  // Fades out over `_fadeOutTime` seconds, then stops; forgets the name at once.
  void Stop(float _fadeOutTime);
  // The target volume, 0 to 1; the output follows in the next Update.
  void SetVolume(float _volume);
  // Destroys the scene object and its output.
  void Dispose();
  void Update(float _deltaTime);

  [[nodiscard]] bool IsStateNone() const noexcept { return m_state == State::NONE; }
  [[nodiscard]] bool IsStatePlay() const noexcept { return m_state == State::PLAY; }
  [[nodiscard]] bool IsStatePause() const noexcept { return m_state == State::PAUSE; }
  [[nodiscard]] bool IsStateStop() const noexcept { return m_state == State::STOP; }

  [[nodiscard]] State state() const noexcept { return m_state; }
  [[nodiscard]] const std::string& musicName() const noexcept { return m_sMusicName; }
  [[nodiscard]] float volume() const noexcept { return m_fVolume; }
  // The output, or null without one.
  [[nodiscard]] engine::AudioSource* audioSource() const noexcept { return m_AudioSource.Get(); }
  [[nodiscard]] engine::GameObject* gameObject() const noexcept { return m_Obj.Get(); }

 private:
  void PlayStep(engine::AudioSource& _source, float _deltaTime);
  [[nodiscard]] State StopStep(engine::AudioSource& _source, float _deltaTime);

  engine::Weak<engine::GameObject> m_Obj;
  engine::Weak<engine::AudioSource> m_AudioSource;
  State m_state = State::NONE;
  float m_fFadeInTime = 0.0f;
  float m_fFadeOutTime = 0.0f;
  float m_fFadeDeltaTime = 0.0f;
  float m_fVolume = 1.0f;
  std::string m_sMusicName;
};

}  // namespace game
