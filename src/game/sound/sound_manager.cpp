#include "game/sound/sound_manager.h"

#include <algorithm>

namespace game {
namespace {

struct State {
  bool initialized = false;
  std::vector<std::string> se;
  float bgmVolume = 1.0f;
  float seVolume = 1.0f;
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
void SoundManager::Update(float /*_deltaTime*/) {}
const std::vector<std::string>& SoundManager::LoadedSE() { return S().se; }
void SoundManager::ResetForNewWorld() { S() = State{}; }

}  // namespace game
