// The single sound facade: sound effects and music by name. Loading, playing and the volumes
// come with the sound output; until then loads finish at once and nothing is heard.
#pragma once

#include <string>
#include <vector>

namespace game {

class SoundManager {
 public:
  static void Initialize();
  static void LoadSE(const std::string& _name);
  [[nodiscard]] static bool IsLoading();
  static void SetVolumeBGM(float _volume);
  static void SetVolumeSE(float _volume);
  [[nodiscard]] static float GetVolumeBGM();
  [[nodiscard]] static float GetVolumeSE();
  // Plays a loaded effect once; false (and an error line) when it is not loaded.
  static bool PlaySE(const std::string& _name);
  static void PlayBGM(const std::string& _name, float _fadeInTime, float _fadeOutTime);
  static void StopBGM(float _fadeOutTime);
  static void PauseBGM();
  static void ResumeBGM();
  [[nodiscard]] static bool IsPlayBGM(const std::string& _name);
  // The per-frame step (fades, finished loads).
  static void Update(float _deltaTime);
  [[nodiscard]] static const std::vector<std::string>& LoadedSE();
  static void ResetForNewWorld();
};

}  // namespace game
