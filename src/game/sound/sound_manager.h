// The single sound facade: sound effects (SE) and background music (BGM) by name.
//
// - Effects are loaded once, at boot, from "Sound/SE/" + name (asynchronously: `IsLoading` is
//   true until the per-frame step has seen every load finish) and stay loaded. They play on one
//   shared output on the scene object "SoundManager"; several may overlap.
// - Music is loaded from "Sound/BGM/" + name when it starts, one `MusicPlayer` per piece. A change
//   of music fades the old piece out while the new one fades in; a third change drops the piece
//   still fading out at once.
// - `SoundManager` is no component: the world calls `Update` once a frame.
//
// The operations are static, on the one instance (`GetInstance`), which lives for the run.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/object.h"
#include "game/sound/music_player.h"

namespace game {

class SoundManager {
 public:
  static constexpr const char* OBJECT_NAME = "SoundManager";
  static constexpr const char* SE_PATH_PREFIX = "Sound/SE/";

  struct AudioClipInfo {
    engine::AudioClipPtr Clip;  // empty until loaded; empty for good when the load gave no clip
    std::string sResourceName;
  };
  struct SoundRequest {
    AudioClipInfo* AudioInfo = nullptr;  // an entry of m_AudioClips (map entries never move)
    engine::AudioLoadRequestPtr Request;
  };

  [[nodiscard]] static SoundManager& GetInstance();

  // Makes the scene object "SoundManager" with the effects' output. Once, at boot.
  static bool Initialize();
  // Starts loading an effect; a known name changes nothing. Always true.
  static bool LoadSE(const std::string& _name);
  // Effect loads are still running.
  [[nodiscard]] static bool IsLoading();
  // Plays a loaded effect once; false (and an error line) when it is not loaded.
  static bool PlaySE(const std::string& _name);
  // 0 to 1; reaches effects already sounding at once.
  static void SetVolumeSE(float _volume);

  // Stops the current music with `_fadeOutTime` and starts `_name` with `_fadeInTime`.
  static void PlayBGM(const std::string& _name, float _fadeInTime, float _fadeOutTime);
  static void StopBGM(float _fadeOutTime);
  // Pauses the current music; resuming starts it again from its beginning.
  static void PauseBGM();
  static void ResumeBGM();
  // 0 to 1; the music follows in the next frame.
  static void SetVolumeBGM(float _volume);
  // The music started last is `_name` and was not stopped since.
  [[nodiscard]] static bool IsPlayBGM(const std::string& _name);

  [[nodiscard]] static float GetVolumeBGM();
  [[nodiscard]] static float GetVolumeSE();

  // The per-frame step: takes finished effect loads, steps the music players.
  static void Update(float _deltaTime);
  // Puts a fresh instance in place of the world's one (tests that start the sound anew).
  static void Reset();

  // ---- what the instance holds, for the state dump and tests
  [[nodiscard]] const std::map<std::string, AudioClipInfo>& audioClips() const noexcept { return m_AudioClips; }
  [[nodiscard]] size_t requestCount() const noexcept { return m_ltRequestSE.size(); }
  [[nodiscard]] MusicPlayer* currentMusicPlayer() const noexcept { return m_CurrentMusicPlayer.get(); }
  [[nodiscard]] MusicPlayer* fadeOutMusicPlayer() const noexcept { return m_FadeOutMusicPlayer.get(); }
  [[nodiscard]] engine::AudioSource* audioSource() const noexcept { return m_AudioSource.Get(); }
  [[nodiscard]] engine::GameObject* gameObject() const noexcept { return m_Obj.Get(); }
  // The music name of the current player, or "" (none, or stopped).
  [[nodiscard]] std::string CurrentMusicName() const;
  // Names of the effects started since the current frame began (between frames: in the frame
  // just run), in order.
  [[nodiscard]] std::vector<std::string> FramePlayedSE() const;

 private:
  std::map<std::string, AudioClipInfo> m_AudioClips;
  std::vector<SoundRequest> m_ltRequestSE;
  // The current player may also be the fading-out one (stopped, no music after it).
  std::shared_ptr<MusicPlayer> m_CurrentMusicPlayer;
  std::shared_ptr<MusicPlayer> m_FadeOutMusicPlayer;
  engine::Weak<engine::AudioSource> m_AudioSource;
  float m_fVolumeBGM = 1.0f;
  float m_fVolumeSE = 1.0f;
  engine::Weak<engine::GameObject> m_Obj;
  bool m_initialized = false;
};

}  // namespace game
