#include "game/sound/sound_manager.h"

#include <algorithm>

namespace game {
namespace {

struct State {
  bool initialized = false;
  std::vector<std::string> se;
  float bgmVolume = 1.0f;
  float seVolume = 1.0f;
  std::string bgm;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

void SoundManager::Initialize() { S().initialized = true; }

void SoundManager::LoadSE(const std::string& _name) {
  auto& se = S().se;
  if (std::find(se.begin(), se.end(), _name) == se.end()) se.push_back(_name);
}

bool SoundManager::IsLoading() { return false; }
void SoundManager::SetVolumeBGM(float _volume) { S().bgmVolume = _volume; }
void SoundManager::SetVolumeSE(float _volume) { S().seVolume = _volume; }
float SoundManager::GetVolumeBGM() { return S().bgmVolume; }
float SoundManager::GetVolumeSE() { return S().seVolume; }
bool SoundManager::PlaySE(const std::string& _name) {
  const auto& se = S().se;
  return std::find(se.begin(), se.end(), _name) != se.end();
}
void SoundManager::PlayBGM(const std::string& _name, float /*_fadeInTime*/, float /*_fadeOutTime*/) { S().bgm = _name; }
void SoundManager::StopBGM(float /*_fadeOutTime*/) { S().bgm.clear(); }
void SoundManager::PauseBGM() {}
void SoundManager::ResumeBGM() {}
bool SoundManager::IsPlayBGM(const std::string& _name) { return !_name.empty() && S().bgm == _name; }
void SoundManager::Update(float /*_deltaTime*/) {}
const std::vector<std::string>& SoundManager::LoadedSE() { return S().se; }
void SoundManager::ResetForNewWorld() { S() = State{}; }

}  // namespace game
