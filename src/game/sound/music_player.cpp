/*
 * Plays one repeating piece of music with fades. Load creates the object and audio source that the
 * playing calls need; without a source they do nothing. Play and Stop only set the state and
 * restart the fade time, and Update then moves the volume and starts or stops the source.
 */
#include "game/sound/music_player.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/world.h"
#include "game/core/debug_utility.h"

namespace game {

bool MusicPlayer::Load(const std::string& _name) {
  m_sMusicName = _name;
  const std::string path = PATH_PREFIX + _name;
  engine::World* world = engine::World::Current();
  // The clip is loaded before the object is created, so a missing one leaves no empty object
  // behind. A clip also implies a world, which the code below relies on.
  engine::AudioClipPtr clip = world && world->hasEngine() ? world->engine().audio().LoadClip(path) : nullptr;
  if (!clip) {
    engine::Log::Warning("Sound is not found : {}", path);
    return false;
  }
  engine::GameObject* obj = world->CreateObject(OBJECT_NAME);
  auto* source = obj->AddComponent<engine::AudioSource>();
  source->SetClip(std::move(clip));
  m_Obj = obj;
  m_AudioSource = source;
  return true;
}

void MusicPlayer::Play(float _fadeInTime) {
  if (!m_AudioSource) return;
  m_fFadeInTime = _fadeInTime;
  m_fFadeDeltaTime = 0.0f;
  m_state = State::PLAY;
}

void MusicPlayer::Pause() {
  engine::AudioSource* source = m_AudioSource.Get();
  if (!source) return;
  // Without this state the next Update would find the source silent and start it again.
  m_state = State::PAUSE;
  source->Stop();
}

void MusicPlayer::Stop(float _fadeOutTime) {
  if (!m_AudioSource) return;
  m_fFadeOutTime = _fadeOutTime;
  // Both fades share this time, so it restarts here even if a fade-in was still running.
  m_fFadeDeltaTime = 0.0f;
  m_state = State::STOP;
  m_sMusicName.clear();
}

void MusicPlayer::SetVolume(float _volume) {
  DebugUtility::Assert(_volume >= 0.0f && _volume <= 1.0f, "[MusicPlayer] SetVolume({}) lies outside 0 to 1", _volume);
  m_fVolume = _volume;
}

void MusicPlayer::Dispose() {
  if (engine::GameObject* obj = m_Obj.Get(); obj && obj->world()) obj->world()->Destroy(obj);
  m_Obj.Reset();
  m_AudioSource.Reset();
  m_state = State::NONE;
}

void MusicPlayer::Update(float _deltaTime) {
  engine::AudioSource* source = m_AudioSource.Get();
  if (!source) return;
  switch (m_state) {
    case State::STOP:
      m_state = StopStep(*source, _deltaTime);
      break;
    case State::PLAY:
      PlayStep(*source, _deltaTime);
      break;
    case State::PAUSE:
    case State::NONE:
      break;
  }
}

void MusicPlayer::PlayStep(engine::AudioSource& _source, float _deltaTime) {
  if (m_fFadeInTime <= 0.0f) {
    _source.SetVolume(m_fVolume);
  } else {
    m_fFadeDeltaTime += _deltaTime;
    // The fade climbs toward full volume and is capped at the set one: with 0.5 and a 2 s fade it
    // is done after 1 s.
    _source.SetVolume(std::min(m_fVolume, m_fFadeDeltaTime / m_fFadeInTime));
  }
  // A piece that reached its end starts again: music repeats while it plays.
  if (!_source.isPlaying()) _source.Play();
}

MusicPlayer::State MusicPlayer::StopStep(engine::AudioSource& _source, float _deltaTime) {
  float volume = 0.0f;
  if (m_fFadeOutTime > 0.0f) {
    m_fFadeDeltaTime += _deltaTime;
    // The fall starts from the set volume at the same slope, so 0.5 with a 2 s fade is silent
    // after 1 s.
    volume = std::max(0.0f, m_fVolume - m_fFadeDeltaTime / m_fFadeOutTime);
  }
  _source.SetVolume(volume);
  if (_source.volume() <= 0.0f) {
    _source.Stop();
    return State::NONE;
  }
  return State::STOP;
}

}  // namespace game
