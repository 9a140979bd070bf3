/*
 * Plays effects on one shared output and music through up to two players, all held by one instance
 * in the game context. An effect goes from LoadSE, which makes an entry and queues a request,
 * through Update, which puts the finished clip into the entry, to PlaySE, which needs that clip.
 * Music moves from the current slot to the fade-out slot in StopBGM, and Update steps both.
 * Initialize must have run before an effect can sound, and without Update no load arrives and no
 * fade moves.
 */
#include "game/sound/sound_manager.h"

#include <string_view>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/world.h"
#include "game/core/debug_utility.h"
#include "game/core/game_context.h"

namespace game {
namespace {

// The one instance, kept by the world's game context.
struct SoundState final : GameContext::Part {
  SoundManager instance;
};

// Null without a current world or when that world has no engine, so callers check it before use.
engine::Audio* CurrentAudio() {
  engine::World* world = engine::World::Current();
  return world && world->hasEngine() ? &world->engine().audio() : nullptr;
}

}  // namespace

SoundManager& SoundManager::GetInstance() { return GameContext::Current().Get<SoundState>(GameContext::Slot::SOUND).instance; }

void SoundManager::Reset() { GameContext::Current().Reset(GameContext::Slot::SOUND); }

bool SoundManager::Initialize() {
  SoundManager& s = GetInstance();
  // The effects' output exists already after the first; a second one would only be an orphan.
  if (!DebugUtility::Assert(!s.m_initialized, "[SoundManager] Initialize runs once, at boot")) return true;
  engine::World* world = engine::World::Current();
  if (!world) {
    engine::Log::Error("[SoundManager] Initialize needs a world to put its object in");
    return false;
  }
  // Set only once a world is there, so a call that failed for want of one can be repeated.
  s.m_initialized = true;
  engine::GameObject* obj = world->CreateObject(OBJECT_NAME);
  auto* source = obj->AddComponent<engine::AudioSource>();
  // Carries over a volume that SetVolumeSE stored before this output existed.
  source->SetVolume(s.m_fVolumeSE);
  s.m_Obj = obj;
  s.m_AudioSource = source;
  return true;
}

bool SoundManager::LoadSE(const std::string& _name) {
  SoundManager& s = GetInstance();
  if (s.m_AudioClips.contains(_name)) return true;
  // The entry exists from here on with an empty clip, so a second LoadSE of the same name returns
  // above even while the first load is still running.
  AudioClipInfo& info = s.m_AudioClips[_name];
  info.sResourceName = _name;
  engine::Audio* audio = CurrentAudio();
  if (!audio) {
    engine::Log::Error("[SoundManager] LoadSE({}) needs a running engine", _name);
    return true;
  }
  s.m_ltRequestSE.push_back({.AudioInfo = &info, .Request = audio->LoadClipAsync(SE_PATH_PREFIX + _name)});
  return true;
}

bool SoundManager::IsLoading() { return !GetInstance().m_ltRequestSE.empty(); }

bool SoundManager::PlaySE(const std::string& _name) {
  SoundManager& s = GetInstance();
  auto it = s.m_AudioClips.find(_name);
  // An unknown name, an effect still loading and one whose load failed all end here.
  if (it == s.m_AudioClips.end() || !it->second.Clip) {
    engine::Log::Error("[SoundManager] ロードされていないSEが再生されました Name :{}", _name);
    return false;
  }
  engine::AudioSource* source = s.m_AudioSource.Get();
  if (!source) {
    engine::Log::Error("[SoundManager] SE '{}' has no output to play on: Initialize has not run", _name);
    return false;
  }
  source->PlayOneShot(it->second.Clip);
  return true;
}

void SoundManager::SetVolumeSE(float _volume) {
  SoundManager& s = GetInstance();
  s.m_fVolumeSE = _volume;
  if (engine::AudioSource* source = s.m_AudioSource.Get()) source->SetVolume(_volume);
}

void SoundManager::PlayBGM(const std::string& _name, float _fadeInTime, float _fadeOutTime) {
  // Has to come before the current slot is overwritten. With A playing, PlayBGM("B") moves A to
  // the fade-out slot; a PlayBGM("C") soon after disposes of A, fades B out and starts C.
  StopBGM(_fadeOutTime);
  SoundManager& s = GetInstance();
  s.m_CurrentMusicPlayer = std::make_shared<MusicPlayer>();
  (void)s.m_CurrentMusicPlayer->Load(_name);
  s.m_CurrentMusicPlayer->Play(_fadeInTime);
  // A new player starts with a volume of 1. Its output follows only in its next Update, so setting
  // the stored volume after Play is early enough.
  s.m_CurrentMusicPlayer->SetVolume(s.m_fVolumeBGM);
}

void SoundManager::StopBGM(float _fadeOutTime) {
  SoundManager& s = GetInstance();
  if (s.m_FadeOutMusicPlayer) {
    s.m_FadeOutMusicPlayer->Dispose();
    s.m_FadeOutMusicPlayer.reset();
  }
  if (s.m_CurrentMusicPlayer) {
    // The player stays in the current slot as well, until PlayBGM replaces it there. Stop clears
    // its name, so CurrentMusicName gives "" from now on.
    s.m_FadeOutMusicPlayer = s.m_CurrentMusicPlayer;
    s.m_CurrentMusicPlayer->Stop(_fadeOutTime);
  }
}

void SoundManager::PauseBGM() {
  SoundManager& s = GetInstance();
  if (!s.m_CurrentMusicPlayer) {
    engine::Log::Error("[SoundManager] PauseBGM without music: start it with PlayBGM first");
    return;
  }
  s.m_CurrentMusicPlayer->Pause();
}

void SoundManager::ResumeBGM() {
  SoundManager& s = GetInstance();
  if (!s.m_CurrentMusicPlayer) {
    engine::Log::Error("[SoundManager] ResumeBGM without music: start it with PlayBGM first");
    return;
  }
  s.m_CurrentMusicPlayer->Play(0.0f);
}

void SoundManager::SetVolumeBGM(float _volume) {
  SoundManager& s = GetInstance();
  // Kept even when there is no music, because PlayBGM hands it to the next player. An older piece
  // fading out beside the current one keeps its own volume.
  s.m_fVolumeBGM = _volume;
  if (s.m_CurrentMusicPlayer) s.m_CurrentMusicPlayer->SetVolume(_volume);
}

bool SoundManager::IsPlayBGM(const std::string& _name) {
  const SoundManager& s = GetInstance();
  return s.m_CurrentMusicPlayer && s.m_CurrentMusicPlayer->musicName() == _name;
}

float SoundManager::GetVolumeBGM() { return GetInstance().m_fVolumeBGM; }
float SoundManager::GetVolumeSE() { return GetInstance().m_fVolumeSE; }

void SoundManager::Update(float _deltaTime) {
  SoundManager& s = GetInstance();
  for (SoundRequest& r : s.m_ltRequestSE) {
    if (!r.Request->isDone()) continue;
    r.AudioInfo->Clip = r.Request->clip();
    // Said when the load fails, naming the file; playing it later only says it is not loaded.
    if (!r.AudioInfo->Clip) {
      engine::Log::Warning("Sound is not found : {}{}{}", SE_PATH_PREFIX, r.AudioInfo->sResourceName,
                           r.Request->error().empty() ? "" : " (" + r.Request->error() + ")");
    }
  }
  // Failed loads are removed too, so IsLoading turns false even when a file is missing.
  std::erase_if(s.m_ltRequestSE, [](const SoundRequest& _r) { return _r.Request->isDone(); });

  if (s.m_CurrentMusicPlayer) s.m_CurrentMusicPlayer->Update(_deltaTime);
  // Stopped with no music after it, the current player is also the fading one: one step a frame.
  if (s.m_FadeOutMusicPlayer && s.m_FadeOutMusicPlayer != s.m_CurrentMusicPlayer) s.m_FadeOutMusicPlayer->Update(_deltaTime);
}

std::string SoundManager::CurrentMusicName() const {
  return m_CurrentMusicPlayer ? m_CurrentMusicPlayer->musicName() : std::string();
}

std::vector<std::string> SoundManager::FramePlayedSE() const {
  std::vector<std::string> names;
  engine::Audio* audio = CurrentAudio();
  if (!audio) return names;
  constexpr std::string_view prefix = SE_PATH_PREFIX;
  for (const std::string& path : audio->framePlays()) {
    // "Sound/SE/enter" gives "enter"; a path that does not begin with the prefix is passed over.
    if (path.starts_with(prefix)) names.push_back(path.substr(prefix.size()));
  }
  return names;
}

}  // namespace game
