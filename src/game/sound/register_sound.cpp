/*
 * Adds a "sound" entry to the engine's state dump, holding the current music's name, both volumes
 * and the frame's effects, read anew from `SoundManager` whenever the provider runs.
 */
#include "game/sound/register_sound.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "game/sound/sound_manager.h"

namespace game {

void RegisterSoundAutomation(engine::Engine& _engine) {
  _engine.AddStateProvider("sound", []() -> nlohmann::json {
    const SoundManager& sound = SoundManager::GetInstance();
    return {{"bgm", sound.CurrentMusicName()},
            {"bgmVolume", SoundManager::GetVolumeBGM()},
            {"seVolume", SoundManager::GetVolumeSE()},
            {"se", sound.FramePlayedSE()}};
  });
}

}  // namespace game
